/*
 * Drives the loaded add-in from the host's side and reads back what it leaves in the document. The
 * module handle is shared by the tests of a program, while the hand-shake is made anew for each
 * one; a command then runs as a notification carrying its registered id. Citations and settings
 * travel as data codes under one tag, whose payload starts with a word for its kind. The same
 * archive helpers serve both directions, so the order of fields written here must match the order
 * read.
 */
#include "wp_library.h"

#include "dialogdriver.h"
#include "regfixture.h"

#include <afxarch.h>

namespace {

constexpr uint16_t kTag = 0xEAF6;
constexpr uint16_t kKindCitation = 0x8000, kKindSettings = 0x8001;
constexpr uint32_t kSettingsMagic = 0x19930707u;
const char kCitationStyle[] = "[Citation]";
const char kRefListStyle[] = "[RefList]";

// The citations of WordPerfect documents are version 1 archives, read and written here as the
// add-in does.
const bool s_citationVersion = [] {
    CCitation::SetArchiveVersion(1);
    return true;
}();

// Kept from test to test; only RestartLibrary frees it and clears it, after which Library() loads
// the module again.
HMODULE g_library = nullptr;
constexpr UINT kUnformatDialog = 21016;
constexpr int kFormatCombo = 1038;
constexpr UINT kBusyDialog = 21015, kFinishedDocument = 61;

std::vector<uint8_t> Bytes(CMemFile& file)
{
    const BYTE* data = file.GetBuffer();
    return std::vector<uint8_t>(data, data + file.GetLength());
}

template <class Body>
std::vector<uint8_t> Archived(uint16_t kind, Body body)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << WORD(kind);
        body(ar);
        // CArchive buffers its output, so it has to be closed before the bytes are taken from the
        // file.
        ar.Close();
    }
    return Bytes(file);
}

// Reads a payload of `kind`; false when it is another kind or does not read.
template <class Body>
bool Unarchived(const std::vector<uint8_t>& payload, uint16_t kind, Body body)
{
    // CMemFile wants a writable buffer, and the payload is const.
    std::vector<uint8_t> copy = payload;
    CMemFile file(copy.data(), UINT(copy.size()));
    try {
        CArchive ar(&file, CArchive::load);
        WORD found = 0;
        ar >> found;
        if (found != kind)
            return false;
        body(ar);
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

simwp::Element Code(const std::vector<uint8_t>& payload)
{
    simwp::Element e;
    e.kind = simwp::Element::DataCode;
    e.SetTag(kTag);
    e.Payload() = payload;
    return e;
}
}  // namespace

std::vector<uint8_t> CitationPayload(const CCitation& citation)
{
    // Serialize is not const, since the same method also loads.
    CCitation copy = citation;
    return Archived(kKindCitation, [&](CArchive& ar) { copy.Serialize(ar); });
}

HMODULE LibraryWPTest::Library()
{
    if (!g_library)
        g_library = LoadLibraryA(WinePath(LQ5WP32_PATH).c_str());
    return g_library;
}

void LibraryWPTest::UseDefaultCitationFormat(lq5test::DialogDriver& driver, int format)
{
    simwp::Document kept = doc();
    doc() = simwp::Document();
    // The empty document still needs the user's settings, because the command saves and restores
    // them.
    doc().settings = kept.settings;
    driver.Expect(lq5test::Dialog(kUnformatDialog).Then([format](lq5test::DialogHandle d) {
        d.SelectCombo(kFormatCombo, format);
        d.Ok();
    }));
    driver.Expect(lq5test::Dialog(kBusyDialog).Then([](lq5test::DialogHandle d) { d.KeepOpen(); }));
    driver.Expect(lq5test::Box(kFinishedDocument).Press(IDOK));  // nothing to unformat
    Run("Lorvane5.UnformatCitations");
    EXPECT_TRUE(driver.AllSeen());
    driver.ClearShown();
    doc() = kept;
    // The log is emptied before Mark(), which stores its size; the other way round the mark would
    // point past the end and hide later calls.
    host.log.clear();
    Mark();
}

void LibraryWPTest::SetUp()
{
    WPTest::SetUp();
    ASSERT_NE(Library(), nullptr) << "LoadLibrary failed";
    AfxSetResourceHandle(Library());  // Box(id) and Dialog(id) read the library's own texts
    m_handler = simwp::Handler::FromModule(Library());
    ASSERT_TRUE(m_handler.Complete());
    // The user's settings: some flags on, some off, 897 with a value, 655 off.
    m_userSettings = {{889, 1}, {623, 1}, {891, 1}, {892, 1}, {893, 0}, {896, 1}, {897, 5}, {999, 1},
                      {996, 1}, {982, 0}, {997, 1}, {998, 1}, {895, 1}, {894, 1}, {655, 0}};
    // Set after the base class has reset the host and before the hand-shake, so the library meets
    // them from its first call.
    for (const auto& [setter, value] : m_userSettings)
        doc().settings[setter] = value;
    ASSERT_EQ(host.Connect(m_handler), 1u);
    Mark();
}

void LibraryWPTest::TearDown()
{
    // Every command leaves every saved setting as the user had it.
    for (const auto& [setter, value] : m_userSettings)
        EXPECT_EQ(doc().settings[setter], value) << "setting " << setter;
    EXPECT_TRUE(doc().screenUpdate);
    host.Disconnect();
    // Comes last so that the host's checks also cover the calls and reply blocks of the
    // disconnection.
    WPTest::TearDown();
}

void LibraryWPTest::BecomeVersion(int version)
{
    host.Disconnect();
    host.Start(version);
    ASSERT_EQ(host.Connect(m_handler), 1u);
    Mark();
}

void LibraryWPTest::RestartLibrary()
{
    host.Disconnect();
    FreeLibrary(g_library);
    g_library = nullptr;
    ASSERT_NE(Library(), nullptr) << "LoadLibrary failed";
    AfxSetResourceHandle(Library());
    // The old handler belonged to the unloaded module, so it must be looked up again before the
    // hand-shake.
    m_handler = simwp::Handler::FromModule(Library());
    ASSERT_TRUE(m_handler.Complete());
    ASSERT_EQ(host.Connect(m_handler), 1u);
    Mark();
}

DWORD LibraryWPTest::Run(const char* commandName)
{
    const uint16_t id = Id(commandName);
    EXPECT_NE(id, 0) << commandName << " is not registered";
    return host.Notify(id);
}

void LibraryWPTest::Type(const std::string& text)
{
    std::vector<simwp::Element> chars;
    for (char c : text) {
        simwp::Element e;
        e.ch = c;
        chars.push_back(e);
    }
    doc().Insert(doc().pos, chars);
}

void LibraryWPTest::Cite(const CCitation& citation)
{
    std::vector<simwp::Element> elements;
    const std::string visible = citation.m_formattedText.GetText().c_str();
    // A citation without visible text is laid down as its data code alone, with no style codes
    // around it.
    if (!visible.empty()) {
        simwp::Element on;
        on.kind = simwp::Element::StyleOn;
        on.SetStyle(kCitationStyle);
        elements.push_back(on);
        for (char c : visible) {
            simwp::Element e;
            e.ch = c;
            elements.push_back(e);
        }
        simwp::Element off;
        off.kind = simwp::Element::StyleOff;
        elements.push_back(off);
    }
    elements.push_back(Code(CitationPayload(citation)));
    doc().AddStylesOf(elements);
    // Without visible text there is no style code among the elements to take the style from, so it
    // is added here.
    if (!doc().HasStyle(kCitationStyle))
        doc().styles.push_back(kCitationStyle);
    doc().Insert(doc().pos, elements);
}

void LibraryWPTest::StoreSettings(const StoredWPSettings& s)
{
    const std::vector<uint8_t> payload = Archived(kKindSettings, [&](CArchive& ar) {
        // After the magic number come version 1 and a flag of 1, which tells the reader that a
        // database path follows the reserved zero.
        ar << DWORD(kSettingsMagic) << WORD(1) << WORD(1);
        ar << CString(s.oldDatabaseName.c_str()) << CString(s.left.c_str()) << CString(s.right.c_str())
           << CString(s.bookmark.c_str());
        ar << DWORD(0) << CString(s.databasePath.c_str()) << DWORD(s.setup.size());
        if (!s.setup.empty())
            ar.Write(s.setup.data(), UINT(s.setup.size()));
    });
    if (!doc().HasStyle(kRefListStyle))
        doc().styles.push_back(kRefListStyle);
    // Assigning replaces the whole contents, so storing twice leaves one settings code.
    doc().styleContents[kRefListStyle] = {Code(payload)};
}

std::vector<CCitation> LibraryWPTest::Citations() const
{
    std::vector<CCitation> out;
    for (const simwp::Element& e : host.doc.items) {
        if (e.kind != simwp::Element::DataCode || e.Tag() != kTag)
            continue;
        CCitation citation;
        // A code of another kind or one that does not read is left out silently, so a test should
        // check the number of citations before it indexes them.
        if (Unarchived(e.Payload(), kKindCitation, [&](CArchive& ar) { citation.Serialize(ar); }))
            out.push_back(citation);
    }
    return out;
}

bool LibraryWPTest::ReadStoredSettings(StoredWPSettings& out) const
{
    auto contents = host.doc.styleContents.find(kRefListStyle);
    if (contents == host.doc.styleContents.end())
        return false;
    for (const simwp::Element& e : contents->second) {
        if (e.kind != simwp::Element::DataCode || e.Tag() != kTag)
            continue;
        bool read = Unarchived(e.Payload(), kKindSettings, [&](CArchive& ar) {
            DWORD magic = 0, reserved = 0;
            WORD version = 0, hasDatabase = 0;
            CString old, left, right, bookmark, path;
            ar >> magic >> version >> hasDatabase >> old >> left >> right >> bookmark >> reserved;
            // Thrown inside the body, this ends in Unarchived as false, and the search goes on
            // with the next code of the style.
            if (magic != kSettingsMagic || reserved != 0)
                AfxThrowArchiveException(CArchiveException::badClass);
            if (hasDatabase)
                ar >> path;
            // Assigned only after all the reads have succeeded, so a failed code leaves the
            // caller's struct alone. The set-up archive is not read, and setup comes back empty.
            out = {old.c_str(), left.c_str(), right.c_str(), bookmark.c_str(), path.c_str()};
        });
        if (read)
            return true;
    }
    return false;
}
