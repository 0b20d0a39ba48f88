// Folders of the citation manager, the file-open dialogs, the database check, the output-style
// repair through the simulated manager, the file search and the path helpers.
#include "paths.h"

#include "addinapp.h"
#include "bibsetup.h"
#include "citemgr.h"
#include "dialogdriver.h"
#include "hostwindow.h"
#include "regfixture.h"

#include <gtest/gtest.h>

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace lq5test;

namespace {

// --- helpers without the registry ---

struct TitleCase {
    // The raw title handed to NormalizeTitle, in the ANSI code page, so accented letters are
    // single bytes.
    const char* text;
    // The exact result expected, empty when nothing remains of the title.
    const char* key;
};

class Titles : public testing::TestWithParam<TitleCase> {};

// The title is streamed after the check because the parameter names are plain indexes and would
// not tell which case failed.
TEST_P(Titles, Normalize) { EXPECT_EQ(NormalizeTitle(GetParam().text), GetParam().key) << GetParam().text; }

// The cases fix the rules. Letters become lower case, accented ones too (C9 to E9), blanks and
// tabs at the start go and inner runs shrink to one space. A leading article is dropped only as a
// whole word: "L Art" gives "art", but "L'Art", "Theory" and "ANSI" stay whole, and "Annual The"
// keeps its last word. A title that is only an article gives an empty key. The literals are split
// after \xC9 and \xC7 because a hex escape would otherwise swallow the C or a that follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, Titles,
    testing::Values(TitleCase{"The Chicago Manual", "chicago manual"},
                    TitleCase{"  a\tJournal   of\t\tScience ", "journal of science"},
                    TitleCase{"L'Art Poetique", "l'art poetique"},
                    TitleCase{"L Art", "art"},
                    TitleCase{"LES Echos", "echos"},
                    TitleCase{"The", ""},
                    TitleCase{"Theory of Everything", "theory of everything"},
                    TitleCase{"Annual The", "annual the"},
                    TitleCase{"ANSI Z39", "ansi z39"},
                    TitleCase{"Le \xC9" "COLE Fran\xC7" "aise", "\xE9" "cole fran\xE7" "aise"},
                    TitleCase{"", ""}));

struct NameCase {
    const char* path;
    // The extension to take off, with its dot; an empty one takes nothing off.
    const char* extension;
    const char* name;
};

class Names : public testing::TestWithParam<NameCase> {};

// The folder always goes, but the extension goes only when it equals the one passed, whatever its
// case: "Style.LQS" loses ".lqs" and keeps its ending when asked for ".txt".
TEST_P(Names, WithoutExtension)
{
    EXPECT_EQ(GetNameWithoutExtension(GetParam().path, GetParam().extension), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Cases, Names,
                         testing::Values(NameCase{"C:\\x\\Style.LQS", ".lqs", "Style"},
                                         NameCase{"C:\\x\\Style.LQS", ".txt", "Style.LQS"},
                                         NameCase{"C:\\x\\Style.LQS", "", "Style.LQS"},
                                         NameCase{"Plain", "", "Plain"},
                                         NameCase{"D:\\a.b\\c.lqs", ".lqs", "c"}));

TEST(PathHelpers, PartsOfAPath)
{
    // The extension comes back with its dot. In the next check the only dot belongs to the folder
    // "x.y", so the answer must be empty and not ".y\Style".
    EXPECT_EQ(GetPathExtension("C:\\x\\Style.lqs"), ".lqs");
    EXPECT_EQ(GetPathExtension("C:\\x.y\\Style"), "");
    // The two folder helpers differ only in the final backslash. A bare file name has no folder,
    // so the slashless form gives an empty string.
    EXPECT_EQ(GetFolder("C:\\x\\y\\Style.lqs"), "C:\\x\\y\\");
    EXPECT_EQ(GetFolderNoSlash("C:\\x\\y\\Style.lqs"), "C:\\x\\y");
    EXPECT_EQ(GetFolderNoSlash("Style.lqs"), "");
}

TEST(PathHelpers, ValidFileNames)
{
    // A full path counts as valid here, so the colon, backslashes, spaces and parentheses must
    // pass; the wildcard, quote, redirection and pipe characters below must each fail.
    EXPECT_TRUE(IsValidFileName("C:\\Data\\My Refs (2).lqd"));
    for (const char* bad : {"a*b", "a?b", "a\"b", "a<b", "a>b", "a|b"})
        EXPECT_FALSE(IsValidFileName(bad)) << bad;
}

// --- a scratch folder tree ---

class ScratchTree {
public:
    // Creates the root under the user's temporary folder. m_root ends in a backslash from here on,
    // and the methods below append relative names to it directly.
    ScratchTree()
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The prefix takes 8 characters, a 32-bit number at most 10, and the backslash and
        // terminator 2 more, so 20 of the 32 are used at worst.
        char unique[32];
        wsprintfA(unique, "lq5paths%lu\\", GetCurrentProcessId() ^ GetTickCount());
        m_root = std::string(temp) + unique;
        CreateDirectoryA(m_root.c_str(), nullptr);
    }
    ~ScratchTree() { Remove(m_root); }
    const std::string& root() const { return m_root; }
    // Writes a file below the root, replacing one of the same name, and returns its full path. The
    // relative path starts without a backslash.
    std::string File(const std::string& relative, const std::string& contents = "x")
    {
        const std::string path = m_root + relative;
        // CreateDirectoryA makes one level at a time, so each parent is created before its child.
        // For "sub\deep\e.lqs" the search starts after the root and makes "sub", then "sub\deep".
        // A folder that exists already just makes the call fail, which is ignored, so several
        // files can share a folder.
        for (size_t at = path.find('\\', m_root.size()); at != std::string::npos; at = path.find('\\', at + 1))
            CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written;
        WriteFile(h, contents.data(), DWORD(contents.size()), &written, nullptr);
        CloseHandle(h);
        return path;
    }
    // Makes a folder by putting a ".keep" file in it, an extension that no search in these tests
    // asks for. The returned path ends in a backslash.
    std::string Folder(const std::string& relative)
    {
        File(relative + "\\.keep");
        return m_root + relative + "\\";
    }

private:
    // Empties a folder and then removes it, since RemoveDirectoryA refuses one that still has
    // entries. The argument must end in a backslash, because both the "*" pattern and the child
    // names are appended to it.
    static void Remove(const std::string& folder)
    {
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = found.cFileName;
                if (name == "." || name == "..")
                    continue;
                const std::string path = folder + name;
                // Only real sub-folders are entered. A directory link is removed as a link; going
                // through it would lead the "sub\loop" link of a test below back to the root and
                // recurse round the loop.
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                    !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                    Remove(path + "\\");
                else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveDirectoryA(path.c_str());
                else
                    DeleteFileA(path.c_str());
            } while (FindNextFileA(find, &found));
            // The search handle is closed first, as an open one keeps the folder in use and
            // RemoveDirectoryA would not get rid of it.
            FindClose(find);
        }
        RemoveDirectoryA(folder.c_str());
    }
    std::string m_root;
};

// Gathers the paths that FindFilesByExtension reports. The search passes its last argument back as
// the data pointer, which is how the static callback reaches its object.
struct Collect {
    std::vector<std::string> paths;
    // The number of paths after which the callback answers 0; the default is never reached.
    size_t stopAfter = SIZE_MAX;
    static int Callback(const char* path, void* data)
    {
        auto* self = static_cast<Collect*>(data);
        self->paths.push_back(path);
        // Nonzero means go on. With stopAfter at 1 the first path makes this 1 < 1, which is 0, so
        // the search must end there.
        return self->paths.size() < self->stopAfter;
    }
};

// Drops the order, since the order in which a folder lists its entries depends on the file system.
// It also folds duplicates, so a test that cares about repeats must check the count as well.
std::set<std::string> AsSet(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

// Covers a list of two extensions, a file in upper case (b.LQS) and two levels of sub-folders. The
// ".lqd" file must stay out although it shares its first letters with ".lqs".
TEST(FindFiles, FindsByExtensionInEveryFolderDepthFirst)
{
    ScratchTree tree;
    const std::string a = tree.File("a.lqs"), b = tree.File("b.LQS"), c = tree.File("c.txt");
    const std::string d = tree.File("sub\\d.lqs"), e = tree.File("sub\\deep\\e.lqs");
    tree.File("f.lqd");
    Collect found;
    FindFilesByExtension(tree.root().c_str(), ".lqs;.txt", Collect::Callback, &found);
    EXPECT_EQ(AsSet(found.paths), (std::set<std::string>{a, b, c, d, e}));
    // Depth first: each sub-folder is searched where it is met, so "deep" follows "sub" at once.
    const auto at = [&](const std::string& p) { return std::find(found.paths.begin(), found.paths.end(), p); };
    // Comparing the iterators compares positions in the order of reporting. Both paths are known
    // to be present from the check above only if that check passed, and this line tests nothing
    // but their order.
    EXPECT_LT(at(d), at(e));
}

// The first hit lies inside a sub-folder, so the 0 has to end that folder, its parent and the rest
// of the folder list. Stopping only the innermost loop would still report a file from another
// folder or from the second piece, "other".
TEST(FindFiles, AZeroFromTheCallbackStopsEverything)
{
    ScratchTree tree;
    tree.File("one\\a.lqs");
    tree.File("one\\b.lqs");
    tree.File("two\\c.lqs");
    const std::string other = tree.Folder("other");
    tree.File("other\\d.lqs");
    Collect found;
    found.stopAfter = 1;
    FindFilesByExtension((tree.root() + ";" + other).c_str(), ".lqs", Collect::Callback, &found);
    EXPECT_EQ(found.paths.size(), 1u);
}

TEST(FindFiles, FolderListPiecesAndMissingFolders)
{
    ScratchTree tree;
    const std::string a = tree.File("x\\a.lqs");
    const std::string b = tree.File("y\\b.lqs");
    Collect found;
    // No trailing backslashes, a missing folder in between.
    const std::string list = tree.root() + "x;" + tree.root() + "missing;" + tree.root() + "y";
    FindFilesByExtension(list.c_str(), ".lqs", Collect::Callback, &found);
    // The vectors are compared in order here: each folder holds one file, so the result must
    // follow the order of the list, and the missing folder must not end the search.
    EXPECT_EQ(found.paths, (std::vector<std::string>{a, b}));
}

// An empty piece must not turn into a pattern such as "*", which would search the current
// directory. The test moves into a folder with a matching file so that such a mistake would show.
TEST(FindFiles, AnEmptyFolderSettingSearchesNothing)
{
    ScratchTree tree;
    tree.File("here.lqs");
    char saved[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, saved);
    SetCurrentDirectoryA(tree.root().c_str());
    Collect found;
    FindFilesByExtension("", ".lqs", Collect::Callback, &found);
    FindFilesByExtension(";", ".lqs", Collect::Callback, &found);
    // Goes back before the tree is destroyed, because Windows does not remove a folder that is a
    // process's current directory.
    SetCurrentDirectoryA(saved);
    EXPECT_TRUE(found.paths.empty());
}

// Puts one file at each level, the root being level 0, and goes two levels past the limit. Levels
// 0 to kMaxFindDepth must be reported and the two deeper ones left out, which pins the limit
// exactly, not merely that the search ends.
TEST(FindFiles, DepthIsBounded)
{
    ScratchTree tree;
    std::string relative;
    std::vector<std::string> reachable;
    for (int depth = 0; depth <= kMaxFindDepth + 2; ++depth) {
        const std::string file = tree.File(relative + "level.lqs");
        if (depth <= kMaxFindDepth)
            reachable.push_back(file);
        // Each round adds one more "d" folder, so the length of this prefix follows the depth
        // counter.
        relative += "d\\";
    }
    Collect found;
    FindFilesByExtension(tree.root().c_str(), ".lqs", Collect::Callback, &found);
    EXPECT_EQ(AsSet(found.paths), AsSet(reachable));
}

TEST(FindFiles, ALinkBackUpTheTreeIsNotFollowed)
{
    using CreateLink = BOOLEAN(WINAPI*)(LPCSTR, LPCSTR, DWORD);
    // Looked up at run time, so that a system without the function leads to a skipped test and not
    // to a program that fails to load.
    auto create = reinterpret_cast<CreateLink>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateSymbolicLinkA")));
    ScratchTree tree;
    const std::string a = tree.File("a.lqs");
    const std::string b = tree.File("sub\\b.lqs");
    // Creating the link can also be refused, for instance for want of the privilege, and the test
    // is then skipped. The link leads from "sub\loop" to the root, so a search that followed it
    // would meet a.lqs again as "sub\loop\a.lqs".
    if (!create || !create((tree.root() + "sub\\loop").c_str(), tree.root().c_str(), 1 /* directory */))
        GTEST_SKIP() << "no directory links here";
    Collect found;
    FindFilesByExtension(tree.root().c_str(), ".lqs", Collect::Callback, &found);
    EXPECT_EQ(AsSet(found.paths), (std::set<std::string>{a, b}));
    // The set above would hide a path reported twice; the count does not.
    EXPECT_EQ(found.paths.size(), 2u);
}

// --- the manager's folders ---

class Folders : public RegistryTest {};

// With no program path stored, the folder names stand alone and so are relative to the current
// directory. The search path puts the manager's own Styles folder first and appends the user's
// list after a semicolon, which is left out while that list is empty.
TEST_F(Folders, WithoutAProgramPathTheFoldersAreRelative)
{
    EXPECT_EQ(GetApplicationDirectory(), "");
    EXPECT_EQ(GetDatabaseDirectory(), "Database\\");
    EXPECT_EQ(GetStylesDirectory(), "Styles\\");
    EXPECT_EQ(GetStyleSearchPath(), "Styles\\");
    SetRegString("Application Settings\\Directories", "Output Style File Path", "D:\\Mine;E:\\Shared");
    EXPECT_EQ(GetStyleSearchPath(), "Styles\\;D:\\Mine;E:\\Shared");
}

TEST_F(Folders, TheProgramPathGivesTheFolders)
{
    // Written by the manager without the final backslash of the section name.
    SetRegString("Application Settings\\Application Options", "Application Pathname",
                 "C:\\Program Files\\Lorvane 5\\Lorvane.exe");
    // The program's file name is cut off and the final backslash kept, so the other folders can be
    // formed by appending their names.
    EXPECT_EQ(GetApplicationDirectory(), "C:\\Program Files\\Lorvane 5\\");
    EXPECT_EQ(GetDatabaseDirectory(), "C:\\Program Files\\Lorvane 5\\Database\\");
    EXPECT_EQ(GetStyleSearchPath(), "C:\\Program Files\\Lorvane 5\\Styles\\");
    // A stored value that already ends in a backslash is a folder and is used whole.
    SetRegString("Application Settings\\Application Options", "Application Pathname", "D:\\Apps\\Lorvane\\");
    EXPECT_EQ(GetStylesDirectory(), "D:\\Apps\\Lorvane\\Styles\\");
}

// --- output styles ---

class Styles : public RegistryTest {
protected:
    // Makes the scratch tree the manager's program folder, so GetStylesDirectory leads to
    // "Styles\" inside it. Lorvane.exe itself is not created; only the folder part of the value
    // matters.
    void Arrange() override
    {
        SetRegString("Application Settings\\Application Options", "Application Pathname",
                     (m_tree.root() + "Lorvane.exe").c_str());
    }
    std::string StyleFile(const std::string& relative)
    {
        // A copy of a sample style, so that the manager can load it.
        std::string path = std::string("Z:") + LQ5_SOURCE_DIR + "/samples/styles/Author-Date.lqs";
        std::replace(path.begin(), path.end(), '/', '\\');
        // File first makes the folders and a placeholder; the copy then overwrites that
        // placeholder, which is why its last argument, fail if it exists, is FALSE.
        const std::string target = m_tree.File("Styles\\" + relative);
        CopyFileA(path.c_str(), target.c_str(), FALSE);
        return target;
    }
    // A member, so the folder exists before Arrange uses its root and is deleted with the fixture.
    ScratchTree m_tree;
};

struct StyleCase {
    const char* name;
    std::vector<const char*> files;  // under Styles\ .
    const char* wanted;              // the set-up's missing style path
    const char* expected;            // found file under Styles\, or null: not found
};

// Joins the scratch folders of Styles with a parameter; TestWithParam cannot serve here, as it
// brings its own Test base.
class StyleSearch : public Styles, public testing::WithParamInterface<StyleCase> {};

// The wanted file does not exist in any case, so a replacement is chosen: first a style whose
// normalized title is the same, then one beginning with "ANSI" in either case, then the first
// style found. The set-up's path is both input and output.
TEST_P(StyleSearch, FindsByTitleThenAnsiThenFirst)
{
    const StyleCase& c = GetParam();
    for (const char* file : c.files)
        StyleFile(file);
    CBibliographySetup setup;
    setup.m_outputStylePath = c.wanted;
    const BOOL found = FindOutputStyleFile(setup);
    if (!c.expected) {
        EXPECT_FALSE(found);
        // When no style is found the old path must survive, so that the document does not lose its
        // setting.
        EXPECT_EQ(setup.m_outputStylePath, c.wanted);
    } else {
        EXPECT_TRUE(found);
        EXPECT_EQ(setup.m_outputStylePath, (m_tree.root() + "Styles\\" + c.expected).c_str());
    }
}

// In the first case both names normalize to "chicago manual", so the file in the sub-folder wins
// over the ANSI one. The empty path has no title to match and falls through to ANSI. The last case
// copies a real style to a .txt name, which must still not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, StyleSearch,
    testing::Values(
        StyleCase{"title_in_subfolder", {"ANSI Standard.lqs", "more\\The  CHICAGO Manual.LQS"},
                  "C:\\gone\\chicago manual.lqs", "more\\The  CHICAGO Manual.LQS"},
        StyleCase{"ansi_before_first", {"ANSI Standard.lqs"}, "C:\\gone\\Nothing Alike.lqs", "ANSI Standard.lqs"},
        StyleCase{"ansi_lower_case", {"ansi-z39.lqs"}, "C:\\gone\\x.lqs", "ansi-z39.lqs"},
        StyleCase{"first_when_no_ansi", {"Harvard.lqs"}, "C:\\gone\\x.lqs", "Harvard.lqs"},
        StyleCase{"empty_path", {"ANSI Standard.lqs"}, "", "ANSI Standard.lqs"},
        StyleCase{"no_styles", {}, "C:\\gone\\x.lqs", nullptr},
        StyleCase{"other_files_only", {"readme.txt"}, "C:\\gone\\x.lqs", nullptr}),
    [](const testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

// The simulated citation manager, registered in this process for one test.
class Manager {
public:
    // The folders are set and old state is cleared before the class objects are registered, so the
    // first object created through COM already sees this test's configuration.
    explicit Manager(const std::string& stylesFolder)
    {
        std::string databases = std::string("Z:") + LQ5_SOURCE_DIR + "/samples/databases/";
        std::replace(databases.begin(), databases.end(), '/', '\\');
        citemgr::Configure(databases.c_str(), stylesFolder.c_str());
        citemgr::ResetState();
        citemgr::RegisterClassObjects(CLSCTX_INPROC_SERVER);
    }
    // Runs at the end of the test's scope, even after a failed assertion, so that no class object
    // or fault setting stays registered for the next test.
    ~Manager()
    {
        citemgr::ResetState();
        citemgr::RevokeClassObjects();
    }
};

class StyleRepair : public Styles {};

// The wanted name differs from the copy only in case, so it is matched by title. The path must
// then name the copy, and the settings must have travelled from the style through the manager into
// the set-up's records.
TEST_F(StyleRepair, AMissingStyleIsFoundAndLoadedThroughTheManager)
{
    const std::string style = StyleFile("Author-Date.lqs");
    Manager manager(m_tree.root() + "Styles\\");
    DialogDriver driver;
    CBibliographySetup setup;
    setup.m_outputStylePath = "C:\\Moved Away\\AUTHOR-DATE.lqs";
    // Without this the check for 720 below could pass on a default value, not on what was loaded.
    ASSERT_EQ(setup.m_referenceList.m_hangingIndent, 0);
    LoadOutputStyleSettings(setup);
    EXPECT_EQ(setup.m_outputStylePath, style.c_str());
    EXPECT_EQ(setup.m_referenceList.m_hangingIndent, 720);   // the style's own settings
    EXPECT_EQ(setup.m_referenceList.m_numberAlignment, 2);
    EXPECT_EQ(setup.m_citationFormat.m_inTextOrder, 1);
    EXPECT_TRUE(driver.Shown().empty());
}

// The style is where the path says, so there is nothing to repair: the indent stays at 0 although
// the file holds other settings, and no dialog appears.
TEST_F(StyleRepair, AStyleThatExistsIsLeftAlone)
{
    const std::string style = StyleFile("Author-Date.lqs");
    CBibliographySetup setup;  // no manager registered: nothing may call it
    setup.m_outputStylePath = style.c_str();
    DialogDriver driver;
    LoadOutputStyleSettings(setup);
    EXPECT_EQ(setup.m_referenceList.m_hangingIndent, 0);
    EXPECT_TRUE(driver.Shown().empty());
}

// A manager is present here, so the silence comes from the empty search and not from a failed
// call.
TEST_F(StyleRepair, NoStyleAnywhereChangesNothingAndSaysNothing)
{
    Manager manager(m_tree.root() + "Styles\\");
    CBibliographySetup setup;
    setup.m_outputStylePath = "C:\\Moved Away\\Gone.lqs";
    DialogDriver driver;
    LoadOutputStyleSettings(setup);
    EXPECT_EQ(setup.m_outputStylePath, "C:\\Moved Away\\Gone.lqs");
    EXPECT_TRUE(driver.Shown().empty());
}

struct RepairFault {
    const char* name;
    // The call of the simulated manager at which the fault strikes, in the form object, dot,
    // method.
    const char* member;
    const char* kind;
    const char* message;  // shown once, or null: nothing shown
};

class StyleRepairFaults : public Styles, public testing::WithParamInterface<RepairFault> {};

// The path is repaired before the manager is asked, so it keeps the found file even when loading
// fails. The formatting records must still hold their zeros, never a half-loaded mixture.
TEST_P(StyleRepairFaults, AreReportedOnceAndKeepTheRecords)
{
    const RepairFault& f = GetParam();
    const std::string style = StyleFile("Author-Date.lqs");
    Manager manager(m_tree.root() + "Styles\\");
    // Must follow the Manager, whose constructor resets the simulated state.
    citemgr::SetFault(f.member, f.kind);
    DialogDriver driver;
    if (f.message)
        driver.Expect(Box(f.message).Press(IDOK));
    CBibliographySetup setup;
    setup.m_outputStylePath = "C:\\Moved Away\\Author-Date.lqs";
    LoadOutputStyleSettings(setup);
    EXPECT_EQ(setup.m_outputStylePath, style.c_str());  // the file found stays
    EXPECT_EQ(setup.m_referenceList.m_hangingIndent, 0);
    EXPECT_EQ(setup.m_citationFormat.m_inTextOrder, 0);
    // Counts the boxes as well, so a message shown twice, or one in a case that should be silent,
    // fails the test.
    EXPECT_EQ(driver.MessageBoxes().size(), f.message ? 1u : 0u);
}

// Only failures that carry a text are shown: a plain refusal and an exception without description
// stay silent. The truncated reply fails while its archive is being read, so the user sees the
// text of the archive exception for reading past the end.
INSTANTIATE_TEST_SUITE_P(
    Faults, StyleRepairFaults,
    testing::Values(
        RepairFault{"refused", "Format.Initialize", "false", nullptr},
        RepairFault{"dispatch_with_description", "Format.LoadOutputStyle", "dispexc",
                    "The citation manager could not complete the request."},
        RepairFault{"dispatch_without_description", "Format.LoadOutputStyle", "dispexc-nodesc", nullptr},
        RepairFault{"short_archive", "Format.LoadOutputStyle", "truncated",
                    "An attempt was made to access an unnamed file past its end."}),
    [](const testing::TestParamInfo<RepairFault>& info) { return std::string(info.param.name); });

// --- the file-open dialogs ---

class Browse : public Styles {};

// Old.lqd does not exist; its path only supplies the starting folder and the proposed name. As a
// bare name is then chosen, the full path in the result proves which folder the dialog started in.
TEST_F(Browse, DatabaseStartsInTheFolderOfTheCurrentPath)
{
    const std::string data = m_tree.Folder("Data");
    const std::string database = m_tree.File("Data\\Computing.lqd");
    HostMainWindow host;
    DialogDriver driver;
    driver.Expect(FileDialog("Open Database").Owner(host.hwnd()).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(0x47C), "Old.lqd");  // the current file's name
        d.ChooseFile("Computing.lqd");           // a bare name: found in the starting folder
    }));
    CString chosen;
    EXPECT_TRUE(BrowseForDatabase((data + "Old.lqd").c_str(), chosen));
    // Compared without regard to case, since Windows file names do not depend on it.
    EXPECT_EQ(lstrcmpiA(chosen, database.c_str()), 0) << chosen.c_str();
}

// A path ending in a backslash is all folder. Without that backslash "Styles" would be taken for
// the file name and the dialog would open one level too high.
TEST_F(Browse, OutputStyleStartsInAFolderGivenWithItsBackslash)
{
    const std::string style = StyleFile("Numbered.lqs");
    DialogDriver driver;
    driver.Expect(FileDialog("Open Output Style").Then([](DialogHandle d) { d.ChooseFile("Numbered.lqs"); }));
    CString chosen;
    EXPECT_TRUE(BrowseForOutputStyle(GetStylesDirectory(), chosen));
    EXPECT_EQ(lstrcmpiA(chosen, style.c_str()), 0) << chosen.c_str();
}

// What each browse hands the system's Open dialog. The call is caught in this program's import
// table, as this Wine's dialog does not apply a default extension to a name that must exist.
struct OpenRequest {
    std::string title, filter, defaultExt, file, folder;
    DWORD flags = 0;
    int calls = 0;
};
// Global because the replacement must have the signature of GetOpenFileNameA, which leaves no room
// for a test's own pointer. Each test clears it before browsing.
OpenRequest g_openRequest;

// Copies the strings, since the structure and its buffers belong to the caller and are gone once
// the browse returns. Null pointers are recorded as empty strings.
BOOL WINAPI RecordOpenRequest(OPENFILENAMEA* ofn)
{
    OpenRequest& r = g_openRequest;
    ++r.calls;
    r.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
    r.filter.clear();
    // The filter is a run of null-terminated strings closed by an empty one. Each becomes text
    // plus a bar, so "Databases (*.lqd)", "*.lqd" is recorded as "Databases (*.lqd)|*.lqd|".
    for (const char* f = ofn->lpstrFilter; f && *f; f += strlen(f) + 1)
        r.filter += std::string(f) + "|";
    r.defaultExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    r.file = ofn->lpstrFile ? ofn->lpstrFile : "";
    r.folder = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
    r.flags = ofn->Flags;
    // Answers as a cancelled dialog does, so the browse must report failure and leave its result
    // alone.
    return FALSE;
}

// Points this program's import of comdlg32's GetOpenFileNameA at `replacement` for a scope.
class OpenDialogIntercept {
public:
    // Walks the import table of the running program for the slot that holds the real function's
    // address and swaps that pointer. Calls made by other modules use their own tables and are not
    // affected.
    explicit OpenDialogIntercept(void* replacement)
    {
        auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
        const void* real = reinterpret_cast<const void*>(
            GetProcAddress(GetModuleHandleA("comdlg32.dll"), "GetOpenFileNameA"));
        // The DOS header gives the offset of the NT headers, and the addresses in the tables below
        // are likewise offsets from the module's base.
        auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        // The descriptor list ends at an entry with no name, and each module's list of slots at a
        // zero. The loader has already written real addresses into FirstThunk, so they can be
        // compared with the address looked up above.
        for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d)
            for (auto* t = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); t->u1.Function; ++t)
                if (reinterpret_cast<const void*>(t->u1.Function) == real)
                    m_slot = reinterpret_cast<void**>(&t->u1.Function);
        if (m_slot) {
            m_real = *m_slot;
            Store(replacement);
        }
    }
    ~OpenDialogIntercept()
    {
        // Without a slot nothing was changed, so there is nothing to put back.
        if (m_slot)
            Store(m_real);
    }
    // False when the program does not import the function; a test must check this, or the real
    // dialog would open and wait.
    bool Active() const { return m_slot != nullptr; }

private:
    void Store(void* value)
    {
        DWORD old;
        // The import table may lie in a read-only page, so it is made writable for the one store
        // and its former protection put back. The last call reuses the variable because
        // VirtualProtect fails without a place for the old value.
        VirtualProtect(m_slot, sizeof value, PAGE_READWRITE, &old);
        *m_slot = value;
        VirtualProtect(m_slot, sizeof value, old, &old);
    }
    void** m_slot = nullptr;
    void* m_real = nullptr;
};

struct OpenRequestCase {
    const char* name;
    // The browse function under test; both share this signature, so one test body serves them.
    BOOL (*browse)(const char*, CString&);
    const char* title;
    const char* filter;
    const char* defaultExt;
};

class OpenRequests : public Styles, public testing::WithParamInterface<OpenRequestCase> {};

TEST_P(OpenRequests, TitleFilterDefaultExtensionFlagsAndStart)
{
    const OpenRequestCase& c = GetParam();
    OpenDialogIntercept intercept(reinterpret_cast<void*>(RecordOpenRequest));
    ASSERT_TRUE(intercept.Active()) << "GetOpenFileNameA is not imported by this program";
    g_openRequest = OpenRequest();
    // A recognizable value, so that any write to the result after a refused dialog shows.
    CString chosen = "unchanged";
    EXPECT_FALSE(c.browse("C:\\Refs\\Old.lqd", chosen));
    EXPECT_EQ(chosen, "unchanged");
    const OpenRequest& r = g_openRequest;
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.filter, c.filter);
    EXPECT_EQ(r.defaultExt, c.defaultExt);
    // Only the low 16 bits are compared, which hold the three flags named here (4, 1000 and 4000
    // hex, together 5004). Higher bits such as OFN_EXPLORER are left open.
    EXPECT_EQ(r.flags & 0xFFFF, DWORD(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_SHAREAWARE));
    // The starting path is split into the proposed name and a folder without its final backslash.
    EXPECT_EQ(r.file, "Old.lqd");
    EXPECT_EQ(r.folder, "C:\\Refs");
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, OpenRequests,
    testing::Values(OpenRequestCase{"Database", BrowseForDatabase, "Open Database",
                                    "Databases (*.lqd)|*.lqd|All Files (*.*)|*.*|", "lqd"},
                    OpenRequestCase{"OutputStyle", BrowseForOutputStyle, "Open Output Style",
                                    "Output Styles (*.lqs)|*.lqs|All Files (*.*)|*.*|", "lqs"}),
    [](const testing::TestParamInfo<OpenRequestCase>& info) { return std::string(info.param.name); });

TEST_F(Browse, CancelLeavesThePathAlone)
{
    DialogDriver driver;
    driver.Expect(FileDialog("Open Database").Press(IDCANCEL));
    CString chosen = "unchanged";
    EXPECT_FALSE(BrowseForDatabase(GetDatabaseDirectory(), chosen));
    EXPECT_EQ(chosen, "unchanged");
}

// The asterisk makes the name invalid, so it must not be proposed; the name box starts empty and
// the dialog still opens. The full path is chosen because the starting folder is not what this
// test checks.
TEST_F(Browse, AnInvalidCurrentPathStartsWithNoFileName)
{
    const std::string here = m_tree.File("Data\\Here.lqd");
    DialogDriver driver;
    driver.Expect(FileDialog("Open Database").Then([&](DialogHandle d) {
        EXPECT_EQ(d.GetText(0x47C), "");
        d.ChooseFile(here);
    }));
    CString chosen;
    EXPECT_TRUE(BrowseForDatabase((m_tree.root() + "Data\\Bad*Name.lqd").c_str(), chosen));
    EXPECT_EQ(lstrcmpiA(chosen, here.c_str()), 0) << chosen.c_str();
}

// --- the database check ---

class VerifyDatabase : public Styles {
protected:
    // The host is saved before the test can be skipped: googletest runs TearDown even after a skip
    // in SetUp, and it would otherwise store an unset host.
    void SetUp() override
    {
        Styles::SetUp();
        m_savedHost = CAddinApp::GetHost();
        CAddinApp::Host host = m_savedHost;
        host.databaseMovedPromptId = 22019;  // as the Word add-in gives it
        CAddinApp::SetHost(host);
        if (LoadText(22019).empty())
            GTEST_SKIP() << "string 22019 is not in this string table yet";
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, the host first and the base fixture last.
        CAddinApp::SetHost(m_savedHost);
        Styles::TearDown();
    }
    CAddinApp::Host m_savedHost;
};

// An empty path means that no database is set, which is not an error. Neither call may show
// anything.
TEST_F(VerifyDatabase, EmptyAndExistingPathsPassSilently)
{
    DialogDriver driver;
    CString all;
    EXPECT_TRUE(VerifyDatabasePath(all));
    CString existing = m_tree.File("Data\\Here.lqd").c_str();
    EXPECT_TRUE(VerifyDatabasePath(existing));
    EXPECT_TRUE(driver.Shown().empty());
}

TEST_F(VerifyDatabase, AMovedDatabaseIsBrowsedFor)
{
    const std::string moved = m_tree.File("New\\Computing.lqd");
    const std::string old = m_tree.root() + "Old\\Computing.lqd";
    DialogDriver driver;
    // The question must name the missing file. OK leads on to the dialog, and the file chosen
    // there replaces the path passed in.
    driver.Expect(Box(22019, {old}).Buttons(MB_OKCANCEL).Press(IDOK));
    driver.Expect(FileDialog("Open Database").Then([&](DialogHandle d) { d.ChooseFile(moved); }));
    CString path = old.c_str();
    EXPECT_TRUE(VerifyDatabasePath(path));
    EXPECT_EQ(lstrcmpiA(path, moved.c_str()), 0) << path.c_str();
}

// Both ways of giving up must answer FALSE. The first refusal leaves the path as it was, so the
// second call starts from the same missing file and asks again.
TEST_F(VerifyDatabase, CancelInTheMessageOrTheDialogStops)
{
    const std::string old = m_tree.root() + "Old\\Computing.lqd";
    DialogDriver driver;
    driver.Expect(Box(22019, {old}).Press(IDCANCEL));
    CString path = old.c_str();
    EXPECT_FALSE(VerifyDatabasePath(path));
    driver.Expect(Box(22019, {old}).Press(IDOK));
    driver.Expect(FileDialog("Open Database").Press(IDCANCEL));
    EXPECT_FALSE(VerifyDatabasePath(path));
    EXPECT_EQ(path, old.c_str());
}

}  // namespace
