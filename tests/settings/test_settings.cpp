// Setting descriptors and the recent lists on the real registry.
#include "regfixture.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

using namespace lq5test;

namespace {

// Checks the cached registry settings and the recent lists against values planted in and read back
// from the registry. A setting reads its value when first asked and then answers from its cache,
// while setting it also looks at what is stored. A recent list has a fixed number of slots, newest
// first, and reaches the registry when it is written. The database list is read when the app
// starts and merged with the stored one when it exits, so the tests that call ExitInstance start
// the app again afterwards.
class Settings : public RegistryTest {};

TEST_F(Settings, IntegerReadOnceThenCached)
{
    SetRegDword("Quillset", "Default Citation Format", 1);
    CProfileInt format("Quillset", "Default Citation Format", 0);
    EXPECT_EQ(format.Get(), 1);
    SetRegDword("Quillset", "Default Citation Format", 0);  // another program changes it
    EXPECT_EQ(format.Get(), 1);
    CProfileInt absent("Quillset", "Nothing Here", 7);
    EXPECT_EQ(absent.Get(), 7);
}

TEST_F(Settings, StoredMinusOneIsReadEveryTime)
{
    SetRegDword("Quillset", "Default Citation Format", DWORD(-1));
    // The cache uses -1 for "not read yet". A stored -1 is therefore answered correctly but leaves
    // the cache looking unread, and the next Get goes to the registry again and finds 1.
    CProfileInt format("Quillset", "Default Citation Format", 0);
    EXPECT_EQ(format.Get(), -1);
    SetRegDword("Quillset", "Default Citation Format", 1);
    EXPECT_EQ(format.Get(), 1);
}

TEST_F(Settings, SetWritesOnlyWhatTheRegistryLacks)
{
    CProfileInt format("Quillset", "Default Citation Format", 0);
    format.Set(1);
    EXPECT_EQ(GetReg("Quillset", "Default Citation Format"), "1");
    EXPECT_EQ(format.Get(), 1);
    // The cache says 1, the registry says 0 (changed behind our back): Set(1) must still write.
    SetRegDword("Quillset", "Default Citation Format", 0);
    format.Set(1);
    EXPECT_EQ(GetReg("Quillset", "Default Citation Format"), "1");
}

// Whether the registry key was written to while `action` ran.
template <class F>
bool WritesQuillset(F action)
{
    HKEY key;
    // Opening does not create the key, so the caller must have stored some value in it beforehand.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Ombrelle\\Lorvane 5\\Quillset", 0, KEY_NOTIFY,
                            &key), ERROR_SUCCESS);
    HANDLE changed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Armed before the action, or a write could be missed. It watches this key only, not its
    // subkeys, and reports one change, so each use registers anew.
    RegNotifyChangeKeyValue(key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed, TRUE);
    action();
    // The wait must come before the key is closed, since closing a watched key signals the event
    // as well. An answer of false takes the full 200 ms.
    const bool wrote = WaitForSingleObject(changed, 200) == WAIT_OBJECT_0;
    CloseHandle(changed);
    RegCloseKey(key);
    return wrote;
}

TEST_F(Settings, SetOfTheStoredValueWritesNothing)
{
    SetRegDword("Quillset", "Default Citation Format", 1);
    CProfileInt format("Quillset", "Default Citation Format", 0);
    // No Get has filled the cache here, so it is the stored 1 that makes this Set write nothing.
    EXPECT_FALSE(WritesQuillset([&] { format.Set(1); }));
    EXPECT_TRUE(WritesQuillset([&] { format.Set(0); }));
    EXPECT_EQ(GetReg("Quillset", "Default Citation Format"), "0");
    EXPECT_FALSE(WritesQuillset([&] { format.Set(0); }));
}

// Before any Get the cache holds -1: Set(-1) is the cached value and writes nothing when
// nothing is stored; another value is written.
TEST_F(Settings, SetOfMinusOneBeforeAnyGetWritesNothingWhenAbsent)
{
    // An unrelated value makes the key exist, so that it can be watched while the tested value
    // stays absent.
    SetRegDword("Quillset", "Other", 0);
    CProfileInt format("Quillset", "Default Citation Format", 0);
    EXPECT_FALSE(WritesQuillset([&] { format.Set(-1); }));
    EXPECT_EQ(GetReg("Quillset", "Default Citation Format"), "<absent>");
    EXPECT_TRUE(WritesQuillset([&] { format.Set(0); }));
    EXPECT_EQ(GetReg("Quillset", "Default Citation Format"), "0");
}

TEST_F(Settings, EmptyStringIsReadAgain)
{
    // An empty text counts as not read yet, so the path stored later is still picked up. Once
    // "C:\Styles" is cached, the change to "D:\Other" goes unseen.
    CProfileString path("Application Settings\\Directories", "Output Style File Path", "");
    EXPECT_EQ(path.Get(), "");
    SetRegString("Application Settings\\Directories", "Output Style File Path", "C:\\Styles");
    EXPECT_EQ(path.Get(), "C:\\Styles");
    SetRegString("Application Settings\\Directories", "Output Style File Path", "D:\\Other");
    EXPECT_EQ(path.Get(), "C:\\Styles");
    CProfileString fallback("Quillset", "Missing", "default");
    EXPECT_EQ(fallback.Get(), "default");
}

std::vector<std::string> Entries(const CRecentStringList& list)
{
    // Takes in the empty slots too, so an expected result has as many entries as the list has
    // slots.
    std::vector<std::string> out;
    for (int i = 0; i < list.GetSize(); ++i)
        out.push_back(list[i].str());
    return out;
}

struct AddCase {
    const char* name;
    std::vector<const char*> adds;       // in order, onto an empty list of 4; "-n" removes entry n
    std::vector<std::string> expected;   // entries afterwards, newest first
};

// Works on a list of its own and calls neither ReadList nor WriteList; what is compared is the
// list in memory.
class RecentAdd : public testing::TestWithParam<AddCase> {};

TEST_P(RecentAdd, KeepsNewestFirst)
{
    CRecentStringList list("Quillset\\Recent Searches", "%.2d", 4);
    for (const char* text : GetParam().adds) {
        // For an empty text the first test fails and text[1], past the terminator, is not read.
        // "-1" becomes Remove(1), which counts from 0: on d, c, b, a it takes out "c".
        if (text[0] == '-' && isdigit(static_cast<unsigned char>(text[1])))
            list.Remove(atoi(text + 1));
        else
            list.Add(text);
    }
    EXPECT_EQ(Entries(list), GetParam().expected);
}

// The last two cases mark the boundary of Remove in a full list of four: index 3 empties the last
// slot, index 4 is past the end and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecentAdd,
    testing::Values(
        AddCase{"fills", {"a", "b"}, {"b", "a", "", ""}},
        AddCase{"equal moves up", {"a", "b", "c", "a"}, {"a", "c", "b", ""}},
        AddCase{"case matters", {"smith", "Smith"}, {"Smith", "smith", "", ""}},
        AddCase{"oldest drops", {"a", "b", "c", "d", "e"}, {"e", "d", "c", "b"}},
        AddCase{"equal to the oldest is a new entry", {"a", "b", "c", "d", "a"}, {"a", "d", "c", "b"}},
        AddCase{"empty text is not added", {"a", "b", ""}, {"b", "a", "", ""}},
        AddCase{"removed from a full list", {"a", "b", "c", "d", "-1"}, {"d", "b", "a", ""}},
        AddCase{"removed last", {"a", "b", "c", "d", "-3"}, {"d", "c", "b", ""}},
        AddCase{"removed past the end", {"a", "b", "c", "d", "-4"}, {"d", "c", "b", "a"}}),
    [](const testing::TestParamInfo<AddCase>& info) {
        // Test names may not contain spaces, so "equal moves up" becomes "equal_moves_up". Case
        // names must still differ after this replacement, or the tests would clash.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(Settings, RecentSearchesKeepTenAndWriteWithGaps)
{
    CRecentStringList& searches = theRecentSearches;
    // One more than the ten slots, so that the first term is pushed out.
    for (int i = 1; i <= 11; ++i)
        searches.Add(("term " + std::to_string(i)).c_str());
    EXPECT_EQ(searches.GetSize(), 10);
    EXPECT_EQ(searches[0], "term 11");
    EXPECT_EQ(searches[9], "term 2");  // "term 1" was at "10" and dropped
    searches.WriteList();
    // Value names count from 1 with two digits, so entry 0 is stored under "01" and entry 9 under
    // "10".
    EXPECT_EQ(GetReg("Quillset\\Recent Searches", "01"), "term 11");
    EXPECT_EQ(GetReg("Quillset\\Recent Searches", "10"), "term 2");

    SetRegString("Quillset\\Recent Searches", "99", "stale");  // the section is rewritten whole
    // An emptied entry leaves a gap. The later ones keep their numbers, so "term 9" stays at "03",
    // and reading the list back restores the gap in the same place.
    searches[1].Empty();
    searches.WriteList();
    EXPECT_EQ(GetReg("Quillset\\Recent Searches", "02"), "<absent>");
    EXPECT_EQ(GetReg("Quillset\\Recent Searches", "03"), "term 9");
    EXPECT_EQ(GetReg("Quillset\\Recent Searches", "99"), "<absent>");
    searches.ReadList();
    EXPECT_EQ(searches[0], "term 11");
    EXPECT_EQ(searches[1], "");
    EXPECT_EQ(searches[2], "term 9");
}

TEST_F(Settings, FillComboStopsAtTheFirstEmptyEntryAndKeepsTheTypedText)
{
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_POPUP | CBS_DROPDOWN, 0, 0, 200, 200, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    // An item from before, which filling must remove: the count below is 3, not 4.
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("old"));
    SetWindowTextA(combo, "typed text");
    CRecentStringList list("Quillset\\Recent Searches", "%.2d", 4);
    list.Add("third");
    list.Add("second");
    list.Add("first");
    list.Add("");          // an empty search text hides nothing
    list.FillCombo(combo);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
    list[1].Empty();       // a gap, as read from the registry: the list ends there
    list.FillCombo(combo);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 1);
    char text[64] = {};
    SendMessageA(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "first");
    // Filling replaces the items, yet what the user typed in the edit field must survive it.
    GetWindowTextA(combo, text, sizeof text);
    EXPECT_STREQ(text, "typed text");
    DestroyWindow(combo);
}

// --- the recent databases, shared with the citation manager ---

std::vector<std::string> StoredDatabases()
{
    // Skips absent numbers, so the result shows the stored order but not the numbers themselves.
    std::vector<std::string> out;
    for (int i = 1; i <= 30; ++i) {
        const std::string value = GetReg("Application Settings\\Recent Databases", ("file" + std::to_string(i)).c_str());
        if (value != "<absent>")
            out.push_back(value);
    }
    return out;
}

// Stores three databases that the app finds when it loads its list, so the tests start with One,
// Two, Three without calling ReadList.
class RecentDatabases : public RegistryTest {
protected:
    void Arrange() override
    {
        SetRegString("Application Settings\\Recent Databases", "file1", "C:\\Data\\One.lqd");
        SetRegString("Application Settings\\Recent Databases", "file2", "C:\\Data\\Two.lqd");
        SetRegString("Application Settings\\Recent Databases", "file3", "C:\\Data\\Three.lqd");
    }
};

TEST_F(RecentDatabases, ReadAtLoadAndAddedAsFullPaths)
{
    EXPECT_EQ(theRecentDatabases[0], "C:\\Data\\One.lqd");
    EXPECT_EQ(theRecentDatabases[2], "C:\\Data\\Three.lqd");
    // Paths are compared without regard to case, and the newly given spelling replaces the old
    // one.
    theRecentDatabases.Add("c:\\data\\three.LQD");  // the same file: moves up, keeps no duplicate
    EXPECT_EQ(theRecentDatabases[0], "c:\\data\\three.LQD");
    EXPECT_EQ(theRecentDatabases[1], "C:\\Data\\One.lqd");
    EXPECT_EQ(theRecentDatabases[3], "");
    // Unlike the plain lists above, which ignore an empty text, this one takes it as its first
    // entry.
    theRecentDatabases.Add("");
    EXPECT_EQ(theRecentDatabases[0], "");
}

TEST_F(RecentDatabases, UnloadKeepsWhatTheManagerAddedMeanwhile)
{
    // After both calls the list is Two, Mine, One, Three. Two was there at load, but moving it up
    // counts as a change made here.
    theRecentDatabases.Add("C:\\Data\\Mine.lqd");
    theRecentDatabases.Add("C:\\Data\\Two.lqd");
    // Meanwhile the citation manager opens a database and rewrites its list.
    SetRegString("Application Settings\\Recent Databases", "file1", "C:\\Data\\Manager.lqd");
    SetRegString("Application Settings\\Recent Databases", "file2", "C:\\Data\\One.lqd");
    SetRegString("Application Settings\\Recent Databases", "file3", "C:\\Data\\Two.lqd");
    SetRegString("Application Settings\\Recent Databases", "file4", "C:\\Data\\Three.lqd");
    theApp.ExitInstance();
    // The entries added here come first, Two and then Mine. The list as stored by now follows,
    // without the Two already placed.
    EXPECT_EQ(StoredDatabases(), (std::vector<std::string>{"C:\\Data\\Two.lqd", "C:\\Data\\Mine.lqd",
                                                           "C:\\Data\\Manager.lqd", "C:\\Data\\One.lqd",
                                                           "C:\\Data\\Three.lqd"}));
    // ExitInstance has ended the app; this leaves it started again, as the test found it.
    ASSERT_TRUE(theApp.InitInstance());
}

TEST_F(RecentDatabases, UnloadDropsWhatTheAddinRemoved)
{
    // Two is still in the registry at exit. It was read at load and removed here, so it must not
    // come back from the stored list the way Manager did in the test before.
    theRecentDatabases.Remove(1);  // "Two" relocated
    theRecentDatabases.Add("C:\\Moved\\Two.lqd");
    theApp.ExitInstance();
    EXPECT_EQ(StoredDatabases(), (std::vector<std::string>{"C:\\Moved\\Two.lqd", "C:\\Data\\One.lqd",
                                                           "C:\\Data\\Three.lqd"}));
    ASSERT_TRUE(theApp.InitInstance());
}

TEST_F(RecentDatabases, UnchangedListIsWrittenBackAsRead)
{
    // With no change made here, the exit must neither reorder nor repeat the entries.
    theApp.ExitInstance();
    EXPECT_EQ(StoredDatabases(), (std::vector<std::string>{"C:\\Data\\One.lqd", "C:\\Data\\Two.lqd",
                                                           "C:\\Data\\Three.lqd"}));
    ASSERT_TRUE(theApp.InitInstance());
}

}  // namespace
