// The product commands the add-in may send, each with its parameters exactly.
#include "simwp.h"

#include <sstream>

namespace simwp {
namespace {

// "token [min version] param...". A parameter is its type letter, then
//   *   sent as default (flags 0x8000, value 0)
//   b   a flag: 0 or 1
//   =n  exactly n (decimal)
//   0   a null pointer
// and otherwise any value; 'Q', 'R' (unless 0) and 'N' must point to a terminated text and
// '^' to a length-prefixed block.
const char* const kSignatures[] = {
    // editing and selection
    "2 Q", "5", "12", "19", "23", "46", "47", "33190", "33196", "33197", "823 I", "33236",
    "33262", "16386", "16387", "16665", "49206",
    // find
    "549 Q", "551", "554", "561 I=0", "566 Ib", "570", "572", "573", "33185 I=1", "33186 I=1",
    // styles and lists
    "215 Q", "217 Q I=2 I* I*", "221 Q", "223 I=4", "225 E=0 E=0", "226 Q E=0", "227 Eb", "259",
    "49195", "49241", "33416 R0 I I=0 I=0 @*", "33416 R0 I I=1 I=0 I",
    // bookmarks
    "202 Q", "370 Q", "371 Q", "372 Q Q", "373 Q",
    // fonts and attributes
    "16474", "16475", "191 Q I* I* I* I* I* I* I*", "192 X", "16405", "16401", "16407",
    "16398", "16399", "33311", "33314", "33312", "33320", "33321",
    // document, reference list and display
    "49189", "49220", "33150 Ib", "167 J", "168 W=0", "169 W", "33324", "49193", "49194",
    "49203",
    // toolbars
    "33396 N E=1 Q", "33512 v7 Ib", "33512 v8 Ib Q I=1", "33539 Q", "49199", "49244",
    // settings
    "16843", "16704", "16846", "16847", "16848", "16851", "16852", "16927", "16924", "16904",
    "16925", "16926", "16850", "16849", "49229", "889 Ib", "623 Ib", "891 Ib", "892 Ib",
    "893 Ib", "896 Ib", "897 I", "999 Ib", "996 Ib", "982 Ib", "997 Ib", "998 Ib", "895 Ib",
    "894 Ib", "655 I",
    // data codes (WordPerfect 7 gets them pasted)
    "1062 v8 U ^",
};

// One parameter as a call must send it: the type letter and the rule for its value. The field
// exact counts only under Exact, so "I=4" becomes type I, rule Exact, exact 4.
struct ParamRule {
    char type;
    enum { Any, Default, Flag, Exact, Null } rule;
    uint32_t exact;
};
struct Signature {
    uint16_t token;
    // Zero means no limit. "33512 v7 Ib" holds for version 7 alone, while "33512 v8 Ib Q I=1"
    // holds from version 8 on.
    int minVersion = 0, onlyVersion = 0;
    std::vector<ParamRule> params;
};

// The table is parsed at the first call and kept for the life of the program. Entries stay in
// table order, and a token may have several, such as 33416 with its two parameter lists.
const std::vector<Signature>& Signatures()
{
    static const std::vector<Signature> all = [] {
        std::vector<Signature> out;
        for (const char* text : kSignatures) {
            std::istringstream in(text);
            std::string word;
            in >> word;
            Signature sig;
            sig.token = uint16_t(std::stoul(word));
            while (in >> word) {
                if (word == "v7") {
                    sig.onlyVersion = 7;
                    continue;
                }
                if (word == "v8") {
                    sig.minVersion = 8;
                    continue;
                }
                // Any word that is not a version mark is a parameter, in the order of the call. A
                // lone letter such as Q keeps the rule Any.
                ParamRule want{word[0], ParamRule::Any, 0};
                const std::string rest = word.substr(1);
                if (rest == "*")
                    want.rule = ParamRule::Default;
                else if (rest == "b")
                    want.rule = ParamRule::Flag;
                else if (rest == "0")
                    want.rule = ParamRule::Null;
                else if (!rest.empty() && rest[0] == '=')
                    want.rule = ParamRule::Exact, want.exact = uint32_t(std::stoul(rest.substr(1)));
                sig.params.push_back(want);
            }
            out.push_back(sig);
        }
        return out;
    }();
    return all;
}

// Gives an empty string when the call fits the signature, else the first difference found, so the
// order of the checks decides which one is reported.
std::string Mismatch(const Signature& sig, const LoggedCall& call)
{
    // The counts must agree before the loop, which reads both lists with one index.
    if (sig.params.size() != call.params.size())
        return "expects " + std::to_string(sig.params.size()) + " parameters";
    for (size_t i = 0; i < sig.params.size(); ++i) {
        const ParamRule& want = sig.params[i];
        const Param& p = call.params[i];
        const std::string where = "parameter " + std::to_string(i) + ": ";
        // A zero type byte is shown as '?' so that no NUL character gets into the message.
        if (p.type != want.type)
            return where + "type '" + std::string(1, p.type ? p.type : '?') + "', expected '" + want.type + "'";
        if (p.spare != 0)
            return where + "bytes 6-7 not zero";
        // Type J alone may use the high half; for the other letters the value has to fit the low
        // half.
        if (p.high != 0 && want.type != 'J')
            return where + "high half not zero";
        const bool isDefault = want.rule == ParamRule::Default;
        // Flags must match exactly in both directions: a parameter marked * sent with flags 0
        // fails here even when its value is 0, and so does an ordinary one sent with 0x8000.
        if (p.flags != (isDefault ? 0x8000 : 0))
            return where + "flags " + std::to_string(p.flags);
        switch (want.rule) {
        case ParamRule::Default:
        case ParamRule::Null:
            if (p.value != 0)
                return where + "value not 0";
            break;
        case ParamRule::Flag:
            // A flag of 2 would be true in C but is refused, since the caller has to reduce it to
            // 0 or 1.
            if (p.value > 1)
                return where + "flag " + std::to_string(p.value) + " not normalised";
            break;
        case ParamRule::Exact:
            if (p.value != want.exact)
                return where + "value " + std::to_string(p.value) + ", expected " + std::to_string(want.exact);
            break;
        case ParamRule::Any:
            if ((want.type == 'Q' || want.type == 'N' || want.type == '^') && !p.textValid)
                return where + "no valid data";
            break;
        }
    }
    return std::string();
}
}  // namespace

// Tries each entry of the call's token that suits the version and returns an empty string as soon
// as one fits. A 33416 call whose third parameter is 1 fails the first entry and can still pass by
// the second.
std::string CheckCall(const LoggedCall& call, int version)
{
    std::string first;
    bool known = false;
    for (const Signature& sig : Signatures()) {
        if (sig.token != call.token)
            continue;
        // For entries tied to one version, anything below 8 counts as 7.
        if ((sig.onlyVersion && sig.onlyVersion != (version < 8 ? 7 : version)) ||
            (sig.minVersion && version < sig.minVersion))
            continue;
        known = true;
        const std::string why = Mismatch(sig, call);
        if (why.empty())
            return why;
        // When several entries fail, the reason given is that of the earliest one in the table.
        if (first.empty())
            first = why;
    }
    // A token listed only for other versions ends here too, as 1062 does under version 7.
    if (!known)
        return "token " + std::to_string(call.token) + " is not in the catalogue for WordPerfect " +
               std::to_string(version);
    return "token " + std::to_string(call.token) + ": " + first;
}

}  // namespace simwp
