// The calls the add-in may send: id, dialog option, result type and operands, exactly.
#include "simword.h"

#include <cstdio>
#include <sstream>

namespace simword {
namespace {

// "id option result operands": result is - (none), r (operand passed, no type), s, l, d or z;
// an operand is s, l, d or z, with @field and = (set) or ? (read) for a dialog field.
const char* const kSignatures[] = {
    // selection and movement
    "816F 0 l", "8170 0 l", "8171 0 - l l", "C000 0 - s s", "C001 0 - s s", "C011 0 - s",
    "C010 0 - s", "C012 0 -", "8015 0 z", "80B6 0 s s",
    // text, formatting and fields
    "8012 0 - z", "807A 0 z", "807C 0 - z", "807D 0 d", "807D 0 - d",
    "8048 0 s", "8048 0 - s", "8049 0 s", "8049 0 - s", "804E 0 s", "804E 0 - s",
    "8051 0 s", "8051 0 - s", "8052 0 s", "8052 0 - s", "804D 0 - s",
    "00A6 2 - z@148=", "0020 0 -", "8155 0 z", "806D 0 - s", "806D 0 s",
    "00A4 2 - z z s s",
    // search
    "0070 2 r z@404= s@217= s@206= s@207= s@755= s@753= s@203= s@381= s@1058=",
    "0070 2 r z@404= s@217= s@206= s@207= s@755= s@753= s@203= s@381= s@1058= s@1087=",
    "0070 0 - z@404? s@217? s@206? s@207? s@755? s@753? s@203? s@381? s@1058?",
    "0070 0 - z@404? s@217? s@206? s@207? s@755? s@753? s@203? s@381? s@1058? s@1087?",
    "0070 2 - z@404= s@217= s@206= s@207= s@755= s@753= s@203= s@381= s@1058=",
    "0070 2 - z@404= s@217= s@206= s@207= s@755= s@753= s@203= s@381= s@1058= s@1087=",
    "80D7 0 s",
    // bookmarks and document variables
    "00A8 2 - z@1= s@152=", "00A8 2 - z@1= s@645=", "801B 0 s z", "8017 0 s z z",
    "814D 0 z z", "814C 0 - z z",
    // notes and panes
    "81A1 0 s", "81A1 0 - s", "8124 0 s", "8124 0 - s", "806C 0 s", "806C 0 - s",
    "0198 0 -", "019A 0 -", "8073 0 s", "803C 0 s", "0015 0 -",
    // application, document and window
    "8176 0 - s z z", "8176 0 - s z", "80B5 0 z s", "803E 0 s", "8025 0 z s", "0053 0 -",
    "81E1 0 l", "80EF 0 - s", "81AA 0 - z", "8111 0 s", "8111 0 - s", "0280 0 -", "0299 0 -",
    // option fields of dialog commands
    "00E0 0 - s@657?", "00E0 2 - s@657=", "00E0 0 - s@304?", "00E0 2 - s@304=",
    "00C5 0 - s@208?", "00C5 2 - s@208=", "00C5 0 - s@673?", "00C5 2 - s@673=",
    "00CB 0 - s@54?", "00CB 2 - s@54=", "00CC 0 - s@39?", "00CC 2 - s@39=",
    "00D1 0 - s@342?", "00D1 2 - s@342=",
};

struct ArgSpec {
    int type, field, mode;
};
struct Signature {
    int id, option;
    char result;
    std::vector<ArgSpec> args;
};

int TypeOf(char letter)
{
    switch (letter) {
    case 's': return 1;
    case 'l': return 2;
    case 'd': return 3;
    case 'z': return 4;
    default: return 0;
    }
}

const std::vector<Signature>& Signatures()
{
    static const std::vector<Signature> all = [] {
        std::vector<Signature> out;
        for (const char* text : kSignatures) {
            std::istringstream in(text);
            std::string id, option, result, arg;
            in >> id >> option >> result;
            Signature sig{int(std::stoul(id, nullptr, 16)), std::stoi(option), result[0], {}};
            while (in >> arg) {
                ArgSpec spec{TypeOf(arg[0]), 0, 0};
                if (arg.size() > 1) {
                    spec.field = std::stoi(arg.substr(2, arg.size() - 3));
                    spec.mode = arg.back() == '=' ? 1 : 2;
                }
                sig.args.push_back(spec);
            }
            out.push_back(sig);
        }
        return out;
    }();
    return all;
}

bool Matches(const Signature& sig, const LoggedCall& call)
{
    if (sig.id != call.id || sig.option != call.option || sig.args.size() != call.args.size())
        return false;
    const int resultType = TypeOf(sig.result);
    if (resultType != 0) {
        if (!call.resultPassed || call.resultType != resultType)
            return false;
    } else if (sig.result == 'r') {
        if (!call.resultPassed || call.resultType != 0)
            return false;
    } else if (call.resultPassed) {
        // A call without a result passes no result operand at all.
        return false;
    }
    for (size_t i = 0; i < sig.args.size(); ++i) {
        const ArgSpec& spec = sig.args[i];
        const LoggedOperand& op = call.args[i];
        if (op.type != spec.type || op.field != spec.field || op.mode != spec.mode)
            return false;
        // A field read back into text needs a buffer; everything else carries none.
        if (op.type == 4 && spec.mode == 2 ? op.bufferSize == 0 : op.bufferSize != 0)
            return false;
        // A field read back is sent with the value 0.
        if (spec.mode == 2 && op.type != 4 && op.number != 0)
            return false;
    }
    return true;
}

// The values of a Find's option fields. A search sets the direction and the pattern flag (0 or
// 1), 381 to 0 or 2, and every other option to 0. Settings put back without a search carry the
// user's values, but 203 as 0.
std::string CheckFindFields(const LoggedCall& call)
{
    auto field = [&](int id) {
        for (const LoggedOperand& op : call.args)
            if (op.field == id)
                return op.number;
        return 0L;
    };
    auto wrong = [&](int id) {
        return "Find field " + std::to_string(id) + " = " + std::to_string(field(id)) + ": " + call.Describe();
    };
    if (!call.resultPassed)
        return field(203) != 0 ? wrong(203) : std::string();
    for (int id : {217, 755})
        if (field(id) != 0 && field(id) != 1)
            return wrong(id);
    for (int id : {206, 207, 753, 203, 1058, 1087})
        if (field(id) != 0)
            return wrong(id);
    if (field(381) != 0 && field(381) != 2)
        return wrong(381);
    return {};
}

// Values that the signature alone does not fix.
std::string CheckValues(const LoggedCall& call, int wordVersion)
{
    if (call.id == 0x0070) {
        // Dialog field 1087 of Find is sent on Word 8 and later only.
        const bool has1087 = !call.args.empty() && call.args.back().field == 1087;
        if (has1087 != (wordVersion >= 8))
            return "Find field 1087 on Word " + std::to_string(wordVersion) + ": " + call.Describe();
        if (call.option == 2)
            if (std::string problem = CheckFindFields(call); !problem.empty())
                return problem;
    }
    auto shortArg = [&](size_t i) { return i < call.args.size() ? call.args[i].number : 0; };
    switch (call.id) {
    case 0x8048: case 0x8049: case 0x804E: case 0x8051: case 0x8052:
        if (!call.args.empty() && shortArg(0) != 0 && shortArg(0) != 1)
            return "character format set to " + std::to_string(shortArg(0)) + ": " + call.Describe();
        break;
    case 0xC000: case 0xC001:
        if (shortArg(1) != 0 && shortArg(1) != 1)
            return "move with extend " + std::to_string(shortArg(1)) + ": " + call.Describe();
        break;
    case 0xC011:
        if (shortArg(0) != 0 && shortArg(0) != 1)
            return "end of story with extend " + std::to_string(shortArg(0)) + ": " + call.Describe();
        break;
    case 0x804D:
        if (shortArg(0) != 1)
            return "0x804D with other than 1: " + call.Describe();
        break;
    case 0xC010:
        if (shortArg(0) != 0)
            return "0xC010 with other than 0: " + call.Describe();
        break;
    case 0x00A8:
        if (shortArg(1) != 1)
            return "bookmark field " + std::to_string(call.args[1].field) + " not 1: " + call.Describe();
        break;
    }
    // String results come in buffers of the catalogue's size, or of the size of the one retry
    // after a buffer that was too small: twice it, or for document variables the largest an
    // operand can describe. The selected text is read into a buffer as large as the selection.
    int first = 0, retry = 0;
    switch (call.id) {
    case 0x80B5: first = 256; break;
    case 0x8025: first = 1024; break;
    case 0x807A: first = 256; retry = 512; break;
    case 0x8155: first = 2048; retry = 4096; break;
    case 0x814D: first = 32000; retry = 0xFFFF; break;
    }
    if (first && call.resultBufferSize != first && call.resultBufferSize != retry)
        return "result buffer of " + std::to_string(call.resultBufferSize) + " bytes: " + call.Describe();
    if (call.id == 0x8015 && call.resultBufferSize < 1024)
        return "selected text read into " + std::to_string(call.resultBufferSize) + " bytes: " + call.Describe();
    if (call.id == 0x0070 && call.option == 0 && call.args[0].bufferSize != 1024)
        return "find text read into " + std::to_string(call.args[0].bufferSize) + " bytes: " + call.Describe();
    if (call.id == 0x00A4 && call.args.size() == 4 &&
        (!call.args[1].text.empty() || call.args[2].number != 0 || call.args[3].number != 0))
        return "file insertion with operands other than \"\", 0, 0: " + call.Describe();
    return {};
}

}  // namespace

std::string LoggedCall::Describe() const
{
    char head[64];
    snprintf(head, sizeof head, "%04X/%d%s%d(", id, option, resultPassed ? " ->" : " ", resultType);
    std::string out = head;
    for (size_t i = 0; i < args.size(); ++i) {
        const LoggedOperand& op = args[i];
        if (i)
            out += ", ";
        if (op.field)
            out += "@" + std::to_string(op.field) + (op.mode == 1 ? "=" : op.mode == 2 ? "?" : "!");
        switch (op.type) {
        case 1: case 2: out += std::to_string(op.number); break;
        case 3: out += std::to_string(op.real); break;
        case 4: out += "\"" + op.text.substr(0, 60) + "\""; break;
        default: out += "type" + std::to_string(op.type); break;
        }
    }
    out += ")";
    if (error)
        out += " error " + std::to_string(error);
    return out;
}

std::string CheckCall(const LoggedCall& call, int wordVersion)
{
    for (const Signature& sig : Signatures())
        if (Matches(sig, call))
            return CheckValues(call, wordVersion);
    bool known = false;
    for (const Signature& sig : Signatures())
        known = known || sig.id == call.id;
    return (known ? "operands outside the catalogue: " : "unknown id: ") + call.Describe();
}

bool IsBookmarkName(const std::string& name)
{
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.empty() || name.size() > 40 || !letter(name[0]))
        return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_')
            return false;
    return true;
}

}  // namespace simword
