/*
 * Reads the command line into CMyParam and prints the usage and help texts. ParseCommandLine sorts
 * each argument into switch or positional by its leading "-" and hands it to ParseParam.
 * ParseParam sets the switch fields or fills mask, name and pattern in order. Both the main mask
 * and -i= go through ParseMask. Bad input does not stop parsing: it sets m_bInvalid and keeps the
 * offending text in m_strInvalid for the caller.
 */
#include "permix/param.h"

#include "permix/ntfslayout.h"

#include <cctype>
#include <cstring>

namespace permix {
namespace {

// One letter a user may type in a mask, and the access bit or generic right it adds.
struct MaskLetter {
    char letter;
    std::uint32_t value;
};

constexpr MaskLetter kMaskLetters[] = {
    {'R', layout::GENERIC_READ},
    {'W', layout::GENERIC_WRITE},
    {'X', layout::GENERIC_EXECUTE},
    {'D', layout::DELETE},
    {'P', layout::WRITE_DAC},
    {'O', layout::WRITE_OWNER},
    {'A', layout::GENERIC_ALL},
};

constexpr const char* kUsage =
    "USE: PERMIX [-s] [-d | -f] [-x | -n] [-i=<Mask>] <Mask> <Name> <Files> \r\n"
    "Add Access user name to files and folders\r\n"
    "<Name>\tAccess user name\r\n"
    "<Mask>\tObject mask. RWXDPO | N | A\r\n\tR=Read\r\n\tW=Write\r\n\tX=Execute\r\n\tD=Delete\r\n"
    "\tP=Mod.Protection\r\n\tO=Proprietary\r\n\tA=All Access\r\n\tN=Deny Access\r\n"
    "-i=<Mask>\tFolder inherit mask\r\n"
    "-s\tSubdir scan\r\n"
    "-d\tAdd access user  to the FOLDERS only\r\n"
    "-f\tAdd access user to the FILES only\r\n"
    "-x\tReplase only if Name already exist\r\n"
    "-n\tAdd if Name non exist\r\n";

// The long options, after the usage text in --help.
constexpr const char* kLongOptions =
    "--dry-run\tShow what would change, with the entries taken out (-) and put in (+); change nothing\r\n"
    "--no-backup\tDo not record the lists before changing them\r\n"
    "--restore <File>\tPut back the lists recorded in a backup (with --dry-run: show them)\r\n"
    "--show <Path>...\tShow owner, group and access list of each object\r\n"
    "--effective <Name> <Path>...\tShow what the account may do on each object, and which entry decides\r\n"
    "--json\tWith --show, --effective or --dry-run: answer in JSON\r\n"
    "--version\tShow the version\r\n"
    "--help\tShow this text\r\n"
    "Every run that changes a list first records it in a backup file in\r\n"
    "$XDG_STATE_HOME/permix (~/.local/state/permix) and prints its name.\r\n"
    "A run stays on the volume it starts on: [SKIP] names a mount point or a folder\r\n"
    "already visited that it passes over. On a terminal a run that lasts over a\r\n"
    "second shows its progress on standard error; Ctrl+C stops it between two objects,\r\n"
    "with the backup complete for every object written.\r\n"
    "Exit status: 0 every object handled (or none matched), 1 usage (or an unknown\r\n"
    "account with --effective), 2 the run could not start, 3 an object could not be\r\n"
    "read or written.\r\n";

} // namespace

bool ParseMask(const std::string& letters, std::uint32_t& mask)
{
    mask = 0;
    bool valid = true;
    bool deny = false;
    // Example: "Rw" gives GENERIC_READ | GENERIC_WRITE = 0xC0000000; "RXQ" returns false with the
    // mask still 0xA0000000.
    for (const char c : letters) {
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper == 'N') {
            deny = true;
            mask = MASK_DENY;
            continue;
        }
        bool known = false;
        // The letters in the table are distinct, so at most one entry matches.
        for (const MaskLetter& entry : kMaskLetters) {
            if (entry.letter == upper) {
                known = true;
                if (!deny)
                    mask |= entry.value;
            }
        }
        valid = valid && known;
    }
    return valid;
}

void CMyParam::ParseParam(const char* pszParam, bool bSwitch, bool /*bLast*/)
{
    const std::string param = pszParam;
    if (bSwitch) {
        // Only the comparison is lowercased; the -i= letters are taken from the original text, and
        // ParseMask ignores their case anyway.
        std::string lower = param;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "s") {
            m_bSubdirs = 1;
        } else if (lower == "d") {
            // -d turns files off and -f turns folders off; given both, neither stays on.
            m_bFiles = 0;
        } else if (lower == "f") {
            m_bFolders = 0;
        } else if (lower == "x") {
            m_nMode = MODE_REPLACE_ONLY;
        } else if (lower == "n") {
            m_nMode = MODE_ADD_ONLY;
        } else if (lower.rfind("i=", 0) == 0) {
            if (!ParseMask(param.substr(2), m_nInheritMask)) {
                m_strInvalid = param;
                m_bInvalid = 1;
            }
        } else {
            // Each bad switch overwrites m_strInvalid, so the last one is kept.
            m_strInvalid = param;
            m_bInvalid = 1;
        }
        return;
    }
    // m_nParams picks the slot: mask, then name, then pattern. An invalid mask still counts as the
    // first parameter.
    switch (m_nParams) {
    case 0:
        if (!ParseMask(param, m_nMask)) {
            m_strInvalid = param;
            m_bInvalid = 1;
        }
        break;
    case 1:
        m_strName = param;
        break;
    case 2:
        m_strFiles = param;
        // Trailing slashes are dropped, so "dir//" becomes "dir".
        while (!m_strFiles.empty() && m_strFiles.back() == '/')
            m_strFiles.pop_back();
        break;
    default:
        return; // fourth and later parameters are ignored
    }
    ++m_nParams;
}

void CMyParam::ParseCommandLine(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Any argument starting with "-" is a switch and loses that character, so "-S" reaches
        // ParseParam as "S".
        const bool isSwitch = arg[0] == '-';
        ParseParam(isSwitch ? arg + 1 : arg, isSwitch, i + 1 == argc);
    }
}

const char* UsageText()
{
    return kUsage;
}

void PrintUsage(std::FILE* out)
{
    std::fputs(kUsage, out);
}

// Help is the usage text followed directly by the long options; both already end in "\r\n".
void PrintHelp(std::FILE* out)
{
    std::fputs(kUsage, out);
    std::fputs(kLongOptions, out);
}

} // namespace permix
