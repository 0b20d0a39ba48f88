// The file-list combo box over a real folder tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogdriver.h"
#include "filelistcombo.h"

using namespace lq5test;

namespace {

// The box is tested against real files: a fixture builds a scratch folder tree, a small dialog
// hosts the box, and a driver plays the user. The driver's script runs while DoModal is active, so
// it is registered beforehand, and the path read back is checked after DoModal returns. The last
// test uses a box that has no window at all.
constexpr UINT kFilesDialog = 32603;

// A scratch folder tree, removed afterwards.
class ScratchTree {
public:
    ScratchTree()
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        char name[MAX_PATH];
        GetTempFileNameA(temp, "lfl", 0, name);
        // GetTempFileNameA with a zero number creates an empty file to reserve the name, so that
        // file has to go before a folder can take its place.
        DeleteFileA(name);
        m_root = name;
        CreateDirectoryA(m_root.c_str(), nullptr);
    }
    ~ScratchTree() { Remove(m_root); }
    std::string Add(const std::string& relative)
    {
        const std::string path = m_root + "\\" + relative;
        // Creates the parent folders from the top down, starting after the root, which already
        // exists. For "c\\sub\\Chicago Style.lqs" it makes "c", then "c\\sub". A folder left by an
        // earlier Add just makes the call fail harmlessly.
        for (size_t at = m_root.size() + 1; (at = path.find('\\', at)) != std::string::npos; ++at)
            CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
        return path;
    }
    // Only joins the names and creates nothing, so it can also name a path that does not exist.
    std::string Dir(const std::string& relative) const { return m_root + "\\" + relative; }

private:
    // Works depth first, because RemoveDirectoryA only takes an empty folder.
    static void Remove(const std::string& dir)
    {
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = fd.cFileName;
                // Following these two entries would recurse into the same folder forever or climb
                // out of the scratch tree.
                if (name == "." || name == "..")
                    continue;
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    Remove(dir + "\\" + name);
                else
                    DeleteFileA((dir + "\\" + name).c_str());
            } while (FindNextFileA(h, &fd));
            // The search has to be closed before the folder is removed, since an open search
            // handle keeps the folder in use.
            FindClose(h);
        }
        RemoveDirectoryA(dir.c_str());
    }
    std::string m_root;
};

class CFilesDlg : public CDialog {
public:
    CFilesDlg() : CDialog(kFilesDialog) {}
    std::string m_folders;
    CString m_path;
    CFileListComboBox m_box;

protected:
    BOOL OnInitDialog() override
    {
        // The box is attached and filled before the base call, because the base runs the data
        // exchange that selects m_path, and that needs the entries in place.
        m_box.SubclassDlgItem(1301, this);
        m_box.m_strExtension = ".lqs";
        m_box.ResetContent();
        m_box.Fill(m_folders.c_str(), ".lqs");
        m_box.Refill();
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* dx) override { m_box.DDX_FilePath(dx, m_path); }
};

std::vector<std::string> Items(DialogHandle d, int id)
{
    std::vector<std::string> items;
    for (int i = 0; i < d.ComboCount(id); ++i)
        items.push_back(d.ComboItem(id, i));
    return items;
}

// gtest builds a new fixture for each test, so files added by one test are not seen by the next.
// The tree mixes an upper-case extension, a nested folder and a file of another type, and leaves
// four files for the box to list.
class FileListCombo : public testing::Test {
protected:
    void SetUp() override
    {
        m_apa = m_tree.Add("a\\APA.lqs");
        m_theChicago = m_tree.Add("a\\The Chicago Style.lqs");
        m_chicagoB = m_tree.Add("b\\Chicago Style.LQS");
        m_chicagoSub = m_tree.Add("c\\sub\\Chicago Style.lqs");
        m_tree.Add("c\\notes.txt");
        m_folders = m_tree.Dir("a") + ";" + m_tree.Dir("b") + ";" + m_tree.Dir("c");
    }
    ScratchTree m_tree;
    std::string m_apa, m_theChicago, m_chicagoB, m_chicagoSub, m_folders;
};

TEST_F(FileListCombo, SortsByNormalisedTitleAndShowsTheFolderOfEqualTitles)
{
    CFilesDlg dlg;
    dlg.m_folders = m_folders;
    dlg.m_path = m_chicagoSub.c_str();
    DialogDriver driver;
    driver.Expect(Dialog(kFilesDialog).Then([&](DialogHandle d) {
        // Leading article and case are ignored by the order, never by the display.
        const std::vector<std::string> want = {"APA", "The Chicago Style", "Chicago Style",
                                               "Chicago Style (" + m_tree.Dir("c\\sub") + ")"};
        // The last three titles compare equal once the article is dropped. Only the fourth shows
        // its folder, since its visible text would otherwise repeat the third. The file under
        // "c\\sub" also shows that subfolders are searched, though only "c" was given.
        EXPECT_EQ(Items(d, 1301), want);
        EXPECT_EQ(d.ComboSelection(1301), 3);
        d.SelectCombo(1301, 1);
        d.Ok();
    }));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_path, m_theChicago.c_str());

    // Equal titles at the top of the list: the second shows its folder as well.
    m_tree.Add("a\\Aaa.lqs");
    // The box is filled when its dialog opens, so files added now need a second dialog to show up.
    const std::string second = m_tree.Add("b\\Aaa.lqs");
    CFilesDlg again;
    again.m_folders = m_folders;
    again.m_path = second.c_str();
    driver.Expect(Dialog(kFilesDialog).Then([&](DialogHandle d) {
        ASSERT_GE(d.ComboCount(1301), 3);
        EXPECT_EQ(d.ComboItem(1301, 0), "Aaa");
        EXPECT_EQ(d.ComboItem(1301, 1), "Aaa (" + m_tree.Dir("b") + ")");
        EXPECT_EQ(d.ComboSelection(1301), 1);
        d.Ok();
    }));
    ASSERT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(again.m_path, second.c_str());
}

TEST_F(FileListCombo, APathNotInTheBoxIsAddedAndSelected)
{
    CFilesDlg dlg;
    dlg.m_folders = m_folders;
    const std::string elsewhere = m_tree.Dir("z\\Harvard.lqs");
    dlg.m_path = elsewhere.c_str();
    DialogDriver driver;
    driver.Expect(Dialog(kFilesDialog).Then([&](DialogHandle d) {
        // Four files from the tree plus the added path, whose file was never created.
        EXPECT_EQ(d.ComboCount(1301), 5);
        EXPECT_EQ(d.ComboItem(1301, d.ComboSelection(1301)), "Harvard");
        d.Ok();
    }));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_path, elsewhere.c_str());
    // Sorted in among the others, and found again without regard to case.
    CString upper = elsewhere.c_str();
    upper.MakeUpper();
    // Harvard follows APA and the three Chicago titles, hence index 4. The dialog has closed by
    // now, so the lookup cannot depend on its window.
    EXPECT_EQ(dlg.m_box.FindPath(upper), 4);
}

TEST_F(FileListCombo, SavingWithNoSelectionGivesAnEmptyPath)
{
    CFilesDlg dlg;
    dlg.m_folders = m_folders;
    DialogDriver driver;
    driver.Expect(Dialog(kFilesDialog).Then([&](DialogHandle d) {
        // An index of -1 clears a combo box's selection.
        d.Send(1301, CB_SETCURSEL, WPARAM(-1));
        d.Ok();
    }));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.m_path.IsEmpty());
}

TEST_F(FileListCombo, FindPathIgnoresCase)
{
    // No window is created here: paths are added, ordered and looked up in the object alone.
    CFileListComboBox box;
    box.m_strExtension = ".lqs";
    box.AddPath(m_apa.c_str());
    box.AddPath(m_chicagoB.c_str());
    box.Refill();
    CString lower = m_chicagoB.c_str();
    lower.MakeLower();
    EXPECT_EQ(box.FindPath(lower), 1);
    EXPECT_EQ(box.FindPath("C:\\nowhere.lqs"), -1);
    // The lookup ignores case, but the path comes back with its own spelling, here with the ".LQS"
    // extension.
    EXPECT_EQ(box.GetPath(1), m_chicagoB.c_str());
    // An index past the end gives an empty path rather than failing.
    EXPECT_TRUE(box.GetPath(7).IsEmpty());
}

}  // namespace
