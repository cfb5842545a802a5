// What a run tells: each object it changes (in a dry run, would change) with the
// entries it loses and gains, every failure, and every object it passes over.
// The procedures and the scan report here; the text form prints the lines people
// have always read, the JSON form one array that a script parses.
#pragma once

#include "permix/accounts.h"
#include "permix/json.h"
#include "permix/lasterror.h"
#include "permix/securitydescriptor.h"

#include <cstdio>
#include <string>
#include <vector>

namespace permix {

class CProgress;

// One changed object.
struct CObjectReport {
    std::string path;
    bool folder = false;
    std::vector<CAce> lose;
    std::vector<CAce> gain;
    // What failed on the way; the steps after a failure still ran.
    std::vector<CFailure> failures;
};

enum class SkipReason {
    MountPoint, // another volume is mounted there: the run stays on its own
    Visited, // the run has been there already (a bind mount, a second hard link)
};

class COutput {
public:
    virtual ~COutput() = default;

    virtual void Object(const CObjectReport& object) = 0;

    // A failure that belongs to no changed object: the object or pattern it
    // concerns, and the failure.
    virtual void Failure(const std::string& path, const CFailure& failure) = 0;

    // A run that could not start. The text form prints line as it is.
    virtual void Refused(const std::string& path, const std::string& line, const CFailure& failure) = 0;

    virtual void Skipped(const std::string& path, SkipReason why) = 0;

    // The user stopped the run.
    virtual void Interrupted() = 0;

    // Nothing more follows.
    virtual void Finish() = 0;
};

// The lines of a run:
//   <path>\r\n                 a changed file
//   [DIR] <path>\r\n           a changed folder
//   [SKIP] <path>: <why>\r\n   passed over
//   <label> error! (rc=<code>)\n<message>\n
// With changes shown (a dry run), each changed object is followed by the entries
// it loses ("  - ") and gains ("  + ").
class CTextOutput : public COutput {
public:
    CTextOutput(std::FILE* out, const CAccountDirectory& accounts, bool showChanges,
        CProgress* progress = nullptr);

    void Object(const CObjectReport& object) override;
    void Failure(const std::string& path, const CFailure& failure) override;
    void Refused(const std::string& path, const std::string& line, const CFailure& failure) override;
    void Skipped(const std::string& path, SkipReason why) override;
    void Interrupted() override;
    void Finish() override;

private:
    void Print(const std::string& text);

    std::FILE* m_out;
    const CAccountDirectory& m_accounts;
    bool m_showChanges;
    CProgress* m_progress;
};

// One JSON array, an element per line the text form would print:
//   {"path", "folder": BOOL, "lose": [ENTRY...], "gain": [ENTRY...]}   a changed object,
//       with "errors": [ERROR...] when a step failed
//   {"path", "error": ERROR}                                          a failure
//   {"path", "skipped": "mount point" | "visited"}                    passed over
// ENTRY as in "--show --json"; ERROR is {"label", "code", "message"}.
class CJsonOutput : public COutput {
public:
    CJsonOutput(std::FILE* out, const CAccountDirectory& accounts);

    void Object(const CObjectReport& object) override;
    void Failure(const std::string& path, const CFailure& failure) override;
    void Refused(const std::string& path, const std::string& line, const CFailure& failure) override;
    void Skipped(const std::string& path, SkipReason why) override;
    void Interrupted() override;
    void Finish() override;

private:
    CJsonWriter m_json;
    const CAccountDirectory& m_accounts;
    bool m_finished = false;
};

// {"label", "code", "message"}.
void WriteFailureJson(CJsonWriter& json, const CFailure& failure);

} // namespace permix
