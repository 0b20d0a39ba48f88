#include "fixture.h"

#include "settings.h"
#include "wordapi.h"
#include "wordfields.h"

namespace walktest {

std::string DataFolder()
{
    std::string path = std::string("Z:") + LQ5_SOURCE_DIR + "/tests/wordwalks/data/";
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

void WalkTest::SetUp()
{
    lq5test::RegistryTest::SetUp();
    host.Start();
    host.Reset();
    IsWordAfter7 = TRUE;
    theDefaultCitationFormat.Set(0);
    try {
        m_manager = std::make_unique<ManagerSession>(Server::InProcess);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
}

void WalkTest::TearDown()
{
    host.onCall = nullptr;
    for (const std::string& v : host.violations)
        ADD_FAILURE() << "host: " << v;
    EXPECT_FALSE(WDWordAPIException::IsAlive());
    m_manager.reset();
    lq5test::RegistryTest::TearDown();
}

void WalkTest::Open(const char* name)
{
    std::string error;
    ASSERT_TRUE(doc().LoadRtfFile(DataFolder() + name, &error)) << name << ": " << error;
}

namespace {
// The visible characters of the current story and where each stands.
std::string Shown(const simword::Document& doc, std::vector<long>& at)
{
    const auto& chars = doc.Cur().chars;
    const auto visible = doc.Visibility(doc.current);
    std::string shown;
    for (size_t i = 0; i < chars.size(); ++i)
        if (visible[i]) {
            shown += chars[i].ch == '\r' ? '\n' : chars[i].ch;
            at.push_back(long(i));
        }
    return shown;
}
}  // namespace

void WalkTest::Select(const std::string& text, int n)
{
    std::vector<long> at;
    const std::string shown = Shown(doc(), at);
    size_t found = shown.find(text);
    for (int i = 0; i < n && found != std::string::npos; ++i)
        found = shown.find(text, found + 1);
    ASSERT_NE(found, std::string::npos) << "no \"" << text << "\" in: " << shown;
    doc().Select(at[found], at[found + text.size() - 1] + 1);
}

void WalkTest::PlaceAfter(const std::string& text)
{
    Select(text);
    const long end = doc().Cur().SelEnd();
    doc().Select(end, end);
}

std::vector<CCitation> WalkTest::Citations(int story)
{
    std::vector<CCitation> out;
    const auto& chars = doc().stories[story].chars;
    const std::string prefix = std::string(" ") + g_strAddinFieldText.c_str() + " ";
    for (const simword::FieldSpan& f : doc().Fields(story)) {
        std::string code;
        for (long i = f.begin + 1; i < (f.sep >= 0 ? f.sep : f.end); ++i)
            code += chars[size_t(i)].ch;
        if (code.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string data = code.substr(prefix.size());
        if (!data.empty() && data.back() == ' ')
            data.pop_back();
        CCitation citation;
        try {
            FieldTextToObject(data.c_str(), citation);
        } catch (CException* e) {
            e->Delete();
            continue;
        }
        out.push_back(citation);
    }
    return out;
}

void PostEscape()
{
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
}

}  // namespace walktest
