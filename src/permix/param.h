// The command line: switches, positional parameters, mask letters and the usage
// text. Parsed completely before any file is touched.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace permix {

inline constexpr std::uint32_t MASK_DENY = 0xFFFFFFFF; // the letter N

enum : std::uint32_t { MODE_REPLACE_OR_ADD = 0,
    MODE_REPLACE_ONLY = 1,
    MODE_ADD_ONLY = 2 };

// What the user asked for. Switches begin with "-" (a leading "/" is an absolute
// path on Linux); they are read in any case:
//   -s subfolders, -d folders only, -f files only, -x replace only, -n add only,
//   -i=<letters> the folders' inherit mask.
// Positional parameters: mask letters, account name, file pattern.
class CMyParam {
public:
    // Handles one argument as the framework hands it over: without its leading
    // switch character and with bSwitch set for a switch.
    void ParseParam(const char* pszParam, bool bSwitch, bool bLast);

    // Every argument after the program name in turn.
    void ParseCommandLine(int argc, const char* const* argv);

    std::uint32_t m_nInheritMask = 0;
    std::uint32_t m_nMask = 0;
    std::uint32_t m_nParams = 0;
    std::string m_strInvalid;
    int m_bInvalid = 0;
    int m_bFiles = 1;
    std::string m_strName;
    std::string m_strFiles;
    std::uint32_t m_nMode = MODE_REPLACE_OR_ADD;
    int m_bFolders = 1;
    int m_bSubdirs = 0;
};

// ORs the value of each letter (R W X D P O A, any case) into a mask; N makes the
// whole mask MASK_DENY and later letters change nothing. False when a character is
// not in the table; the remaining letters are still read. An empty text gives 0.
bool ParseMask(const std::string& letters, std::uint32_t& mask);

// The usage text as the tool has always printed it, "\r\n" line ends included,
// with the switches written as they are typed here ("-s", not "/s").
const char* UsageText();
void PrintUsage(std::FILE* out);

// The usage text followed by the long options, the backup folder and the exit
// statuses: "--help".
void PrintHelp(std::FILE* out);

} // namespace permix
