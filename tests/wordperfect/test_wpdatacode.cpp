// Hidden data codes through the simulated WordPerfect: written by product command (8 and
// later) or as a pasted fragment (7), found, copied and read back.
#include "wp_linked.h"

#include "wpapi.h"
#include "wpdatacode.h"
#include "wphandler.h"

#include <afxfile.h>

#include "dialogdriver.h"

#include <thread>
#include <atomic>

namespace {

// Runs WriteDataCode and ReadDataCode of theWPAPI against the simulated WordPerfect and judges
// them by three traces: the calls logged, the document's items and the clipboard. Each test first
// calls Connect, which sets a mark in the call log, so that CallsSinceMark gives what the command
// under test sent. Writing takes a length-prefixed block built by Block; reading starts from codes
// placed by Put or Load and ends in a CMemFile that Contents checks. Several tests hook the host's
// onCall or afterCall to look at, alter or lock the clipboard in the middle of a command.
class DataCode : public WPTest {
protected:
    // The mark comes last, after the connection and notification 226, so the expected call lists
    // hold nothing from the start-up. A test that loops over versions must call host.Disconnect
    // before it connects again.
    void Connect(int version)
    {
        host.Start(version);
        host.Reset();
        ASSERT_EQ(host.Connect(LinkedHandler()), 1u);
        host.Notify(226);
        Mark();
    }
    void TearDown() override
    {
        host.Disconnect();
        WPTest::TearDown();
    }
    // The length counts the payload alone, not its own four bytes: {0x01, 0x80, 0xAA} becomes 03
    // 00 00 00 01 80 AA.
    static std::vector<BYTE> Block(const std::vector<BYTE>& payload)
    {
        std::vector<BYTE> block(4);
        const uint32_t length = uint32_t(payload.size());
        memcpy(block.data(), &length, 4);
        block.insert(block.end(), payload.begin(), payload.end());
        return block;
    }
    // Reading starts at the file's current position, so a file that was not rewound fails the
    // check and also gives the wrong bytes.
    static std::vector<BYTE> Contents(CMemFile& file)
    {
        std::vector<BYTE> out(file.GetLength());
        EXPECT_EQ(file.GetPosition(), 0u) << "the file is rewound";
        file.Read(out.data(), UINT(out.size()));
        return out;
    }
    // A clipboard that cannot be opened counts as not empty, so a command that left it open
    // elsewhere cannot pass.
    static bool ClipboardEmpty()
    {
        if (!OpenClipboard(nullptr))
            return false;
        const int formats = CountClipboardFormats();
        CloseClipboard();
        return formats == 0;
    }
    // Inserts before the item at index `at`; the number of items appends. The insertion point is
    // not moved.
    void Put(const std::vector<BYTE>& payload, size_t at)
    {
        simwp::Element code;
        code.kind = simwp::Element::DataCode;
        code.SetTag(WP_DATA_CODE_TAG);
        code.Payload() = payload;
        doc().items.insert(doc().items.begin() + long(at), code);
    }
};

TEST_F(DataCode, WordPerfect8AndLaterTakeTheBlockByProductCommand)
{
    for (int version : {8, 10}) {
        SCOPED_TRACE(version);
        Connect(version);
        doc().Load("abc");
        // Anchor 1 and position 2 select "b". The selection is deleted by command 23 before 1062
        // inserts the code, hence "a", the code, then "c". U60150 is the tag 0xEAF6 in decimal.
        doc().anchor = 1;
        doc().pos = 2;
        const std::vector<BYTE> block = Block({0x00, 0x80, 0x11, 0x22});
        theWPAPI.WriteDataCode(WP_DATA_CODE_TAG, block.data());
        EXPECT_EQ(CallsSinceMark(), (std::vector<std::string>{"23", "1062 U60150 ^[4]"}));
        EXPECT_EQ(doc().Render(), "a{EAF6:4}|c");
        EXPECT_EQ(doc().items[1].Payload(), (std::vector<uint8_t>{0x00, 0x80, 0x11, 0x22}));
        host.Disconnect();
    }
    // The loop has closed its last connection, and TearDown disconnects once more, so a connection
    // is opened for it.
    Connect(10);
}

TEST_F(DataCode, WordPerfect7GetsAPastedDocumentFragment)
{
    Connect(7);
    doc().Load("ab");
    doc().pos = 1;
    std::vector<BYTE> pasted;
    // The fragment has to be caught during the paste command, because the clipboard is empty again
    // once WriteDataCode returns. If it cannot be opened, `pasted` stays empty and the comparison
    // fails.
    host.onCall = [&](const simwp::LoggedCall& call) {
        if (call.token != 19 || !OpenClipboard(nullptr))
            return;
        const UINT format = RegisterClipboardFormatA("LorvaneSim WordPerfect Document");
        if (HANDLE data = GetClipboardData(format)) {
            const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(data));
            // The leading four bytes give the length of what follows. It is used instead of the
            // size of the memory block, which Windows may round up.
            pasted.assign(bytes, bytes + 4 + *reinterpret_cast<const uint32_t*>(bytes));
            GlobalUnlock(data);
        }
        CloseClipboard();
    };
    const std::vector<BYTE> block = Block({0x01, 0x80, 0xAA});
    theWPAPI.WriteDataCode(WP_DATA_CODE_TAG, block.data());
    EXPECT_EQ(CallsSinceMark(), std::vector<std::string>{"19"});
    // With a payload of L = 3 bytes the document is a 30-byte prefix (0x1E, stored at its fifth
    // byte) plus a code of 12 + 3 = 15 bytes. That makes 45, and 49 with the length in front. The
    // 15 stands at both ends of the code, and the tag 0xEAF6 is stored low byte first.
    const std::vector<BYTE> expected = {
        45, 0, 0, 0,  // L + 42
        0xFF, 0x57, 0x50, 0x43, 0x1E, 0x00, 0x00, 0x00, 0x01, 0x0A, 0x02, 0x01, 0x00, 0x00, 0x00,
        0x00, 0x02, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // document prefix
        0xE1, 0x0B, 15, 0, 0, 0, 0, 0xF6, 0xEA, 0x01, 0x80, 0xAA, 15, 0, 0xE1,  // the code
    };
    EXPECT_EQ(pasted, expected);
    EXPECT_EQ(pasted.size(), 3u + 46u);
    EXPECT_EQ(doc().Render(), "a{EAF6:3}|b");
    EXPECT_TRUE(ClipboardEmpty());
}

TEST_F(DataCode, ThePayloadOfTheNextCodeWithTheTagIsRead)
{
    Connect(10);
    doc().Load("ab{1234:2}cd");
    // The five items loaded have indexes 0 to 4, so index 5 puts the code at the end, behind the
    // one with tag 1234.
    Put({0x00, 0x80, 7, 8, 9}, 5);
    CMemFile file;
    EXPECT_TRUE(theWPAPI.ReadDataCode(WP_DATA_CODE_TAG, file));
    EXPECT_EQ(Contents(file), (std::vector<BYTE>{0x00, 0x80, 7, 8, 9}));
    // The code with the other tag was found first and passed over.
    EXPECT_EQ(CallsSinceMark(), (std::vector<std::string>{"549 Q\"?\"", "573", "561 I0", "33185 I1", "12",
                                                          "549 Q\"?\"", "573", "561 I0", "33185 I1", "12"}));
    EXPECT_EQ(doc().Render(), "ab{1234:2}cd^{EAF6:5}|");
    EXPECT_TRUE(ClipboardEmpty());
}

TEST_F(DataCode, NoCodeAfterTheInsertionPointReadsNothing)
{
    Connect(10);
    // The matching code is item 0 and the insertion point is behind it, so the search must neither
    // look back nor wrap round.
    doc().Load("{EAF6:2}ab");
    doc().pos = 1;
    CMemFile file;
    EXPECT_FALSE(theWPAPI.ReadDataCode(WP_DATA_CODE_TAG, file));
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST_F(DataCode, AnEmptyPayloadGivesAnEmptyFile)
{
    Connect(10);
    doc().Load("a");
    Put({}, 1);
    CMemFile file;
    // TRUE with a file of length 0 means a code without payload; a search that finds no code
    // returns FALSE, also with length 0.
    EXPECT_TRUE(theWPAPI.ReadDataCode(WP_DATA_CODE_TAG, file));
    EXPECT_EQ(file.GetLength(), 0u);
}

// One element that the simulated copy puts in front of the data code, and whether the code behind
// it can still be reached.
struct LeadRow {
    const char* name;
    std::vector<uint8_t> lead;
    bool read;
};

TEST_F(DataCode, OtherCodesBeforeTheCopiedCodeAreSkippedByTheirLengths)
{
    // A variable-length element has its whole size, header included, in its third and fourth
    // bytes, low byte first: 05 00 06 00 'x' 'y' is six bytes. A size of zero would leave the scan
    // standing on the same element, and 0x7FFF leads beyond the fragment, so both must end it with
    // nothing read.
    const LeadRow rows[] = {
        {"fixed-length 0xF3", {0xF3, 0, 0}, true},
        {"fixed-length 0xFD", {0xFD, 1, 2, 3, 4, 5, 6, 7}, true},
        // The first and the last of the fixed-length codes, and the byte after them.
        {"fixed-length 0xF0", {0xF0, 1, 2, 3}, true},
        {"fixed-length 0xFE", {0xFE, 1, 2, 3, 4, 5, 6, 7}, true},
        {"0xFF begins a variable-length element", {0xFF, 0x00, 0x05, 0x00, 'x'}, true},
        {"variable-length", {0x05, 0x00, 0x06, 0x00, 'x', 'y'}, true},
        {"a size of zero never ends", {0x05, 0x00, 0x00, 0x00}, false},
        {"a size past the end", {0x05, 0x00, 0xFF, 0x7F}, false},
    };
    for (const LeadRow& row : rows) {
        SCOPED_TRACE(row.name);
        Connect(10);
        doc().Load("a");
        Put({1, 2}, 1);
        host.copyLead = row.lead;
        CMemFile file;
        EXPECT_EQ(theWPAPI.ReadDataCode(WP_DATA_CODE_TAG, file), row.read);
        EXPECT_EQ(file.GetLength(), row.read ? 2u : 0u);
        host.Disconnect();
    }
    Connect(10);
}

// A fragment whose document-area offset would wrap around past its start is not read.
TEST_F(DataCode, ADocumentAreaOffsetPastTheFragmentFindsNothing)
{
    // Adding 4 to 0xFFFFFFFE in 32 bits gives 2, so a bounds check on the sum could be passed by a
    // huge offset. 0x1000 does not wrap and is simply beyond this small fragment.
    for (uint32_t area : {0xFFFFFFFEu, 0xFFFFFFFFu, 0x1000u}) {
        SCOPED_TRACE(area);
        Connect(10);
        doc().Load("a");
        Put({1, 2}, 1);
        // The hook runs after the copy, when the fragment is on the clipboard but has not been
        // read yet.
        host.afterCall = [&](const simwp::LoggedCall& call) {
            if (call.token != 12 || !OpenClipboard(nullptr))
                return;
            const UINT format = RegisterClipboardFormatA("LorvaneSim WordPerfect Document");
            if (HANDLE data = GetClipboardData(format)) {
                BYTE* bytes = static_cast<BYTE*>(GlobalLock(data));
                // The offset is the second four-byte field of the document, and the document
                // starts after its own four-byte length: 4 + 4 = 8.
                memcpy(bytes + 8, &area, 4);
                GlobalUnlock(data);
            }
            CloseClipboard();
        };
        CMemFile file;
        EXPECT_FALSE(theWPAPI.ReadDataCode(WP_DATA_CODE_TAG, file));
        EXPECT_EQ(file.GetLength(), 0u);
        // The hook refers to this round's `area`, so it is dropped before that variable ends.
        host.afterCall = nullptr;
        host.Disconnect();
    }
    Connect(10);
}

TEST_F(DataCode, APayloadTooLongForTheCodesSizeFieldsIsRefused)
{
    Connect(10);
    std::vector<BYTE> block = Block(std::vector<BYTE>(WP_DATA_CODE_MAX_PAYLOAD + 1, 'x'));
    // MFC exceptions are thrown as pointers and must be deleted, so the exception is freed here
    // and an int is thrown on for EXPECT_THROW.
    EXPECT_THROW(
        try { theWPAPI.WriteDataCode(WP_DATA_CODE_TAG, block.data()); } catch (CException* e) {
            e->Delete();
            throw 1;
        },
        int);
    // The length is checked before anything is sent, so a refused write leaves the document
    // untouched.
    EXPECT_TRUE(CallsSinceMark().empty());
    block = Block(std::vector<BYTE>(WP_DATA_CODE_MAX_PAYLOAD, 'x'));
    theWPAPI.WriteDataCode(WP_DATA_CODE_TAG, block.data());
    EXPECT_EQ(doc().items.at(0).Payload().size(), WP_DATA_CODE_MAX_PAYLOAD);
}

// Another program holds the clipboard open: the system's reason is shown and the command ends
// quietly with the user exception.
TEST_F(DataCode, ABusyClipboardShowsTheSystemsReasonAndEndsTheCommand)
{
    Connect(10);
    doc().Load("a");
    Put({1, 2}, 1);
    // Keeps the two threads in step: 0 is the start, 1 means the clipboard is held, 2 tells the
    // holder to let go.
    std::atomic<int> stage{0};
    std::thread holder;
    host.afterCall = [&](const simwp::LoggedCall& call) {
        if (call.token != 12)
            return;
        // The clipboard is taken from a second thread with a window of its own, so that it counts
        // as open elsewhere. That thread must also destroy the window, as Windows lets only the
        // creating thread do so.
        holder = std::thread([&] {
            HWND owner = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
            EXPECT_TRUE(OpenClipboard(owner));
            stage = 1;
            while (stage != 2)
                Sleep(1);
            CloseClipboard();
            DestroyWindow(owner);
        });
        // The copy command may not return before the clipboard is held, or ReadDataCode could open
        // it first.
        while (stage != 1)
            Sleep(1);
    };
    lq5test::DialogDriver driver;
    driver.Expect(lq5test::AnyBox().Icon(MB_ICONINFORMATION).Press(IDOK));
    CMemFile file;
    bool userException = false;
    try {
        theWPAPI.ReadDataCode(WP_DATA_CODE_TAG, file);
    } catch (CUserException* e) {
        userException = true;
        e->Delete();
    } catch (CException* e) {
        ADD_FAILURE() << e->GetClassName();
        e->Delete();
    }
    // The holder waits for this value, so joining before it is set would hang. If the copy command
    // never came there is no thread to join.
    stage = 2;
    if (holder.joinable())
        holder.join();
    EXPECT_TRUE(userException);
    EXPECT_TRUE(driver.AllSeen());
}

}  // namespace
