/*
 * Turns run events into either text lines or elements of one JSON array, behind the COutput
 * interface. CTextOutput sends every text through Print and can list an object's lost and gained
 * entries. CJsonOutput opens its array when built and closes it in Finish, so Finish comes last
 * and each report call becomes one array element. Failures go through CFailure::Text in the text
 * form and WriteFailureJson in the JSON form.
 */
#include "permix/output.h"

#include "permix/progress.h"
#include "permix/show.h"

namespace permix {
namespace {

// The empty return covers a value outside the enum.
const char* SkipText(SkipReason why)
{
    switch (why) {
    case SkipReason::MountPoint: return "another volume is mounted here";
    case SkipReason::Visited: return "already visited";
    }
    return "";
}

const char* SkipWord(SkipReason why)
{
    switch (why) {
    case SkipReason::MountPoint: return "mount point";
    case SkipReason::Visited: return "visited";
    }
    return "";
}

} // namespace

void WriteFailureJson(CJsonWriter& json, const CFailure& failure)
{
    json.BeginObject();
    json.Member("label", failure.label);
    json.Key("code");
    json.Number(failure.code);
    // An empty string when ErrorMessage knows no text for the code; the key is written anyway.
    json.Member("message", ErrorMessage(failure.code));
    json.EndObject();
}

CTextOutput::CTextOutput(std::FILE* out, const CAccountDirectory& accounts, bool showChanges,
    CProgress* progress)
    : m_out(out)
    , m_accounts(accounts)
    , m_showChanges(showChanges)
    , m_progress(progress)
{
}

// Every text passes here, so the progress display, when one is given, gets Clear before each
// write.
void CTextOutput::Print(const std::string& text)
{
    if (m_progress)
        m_progress->Clear();
    std::fputs(text.c_str(), m_out);
}

void CTextOutput::Object(const CObjectReport& object)
{
    // The path line comes first, then each failure, then the lost entries before the gained ones;
    // entries appear only when changes are shown.
    std::string text = (object.folder ? "[DIR] " : "") + object.path + "\r\n";
    for (const CFailure& failure : object.failures)
        text += failure.Text();
    if (m_showChanges) {
        for (const CAce& ace : object.lose)
            text += "  - " + EntryText(ace, m_accounts) + "\n";
        for (const CAce& ace : object.gain)
            text += "  + " + EntryText(ace, m_accounts) + "\n";
    }
    Print(text);
}

void CTextOutput::Failure(const std::string& /*path*/, const CFailure& failure)
{
    Print(failure.Text());
}

// Prints the caller's prepared line instead of the failure's text; path and failure are not used.
void CTextOutput::Refused(const std::string& /*path*/, const std::string& line, const CFailure& /*failure*/)
{
    Print(line);
}

void CTextOutput::Skipped(const std::string& path, SkipReason why)
{
    Print("[SKIP] " + path + ": " + SkipText(why) + "\r\n");
}

void CTextOutput::Interrupted()
{
    Print("Interrupted\r\n");
}

void CTextOutput::Finish()
{
    if (m_progress)
        m_progress->Finish();
    std::fflush(m_out);
}

CJsonOutput::CJsonOutput(std::FILE* out, const CAccountDirectory& accounts)
    : m_json(out)
    , m_accounts(accounts)
{
    m_json.BeginArray();
}

void CJsonOutput::Object(const CObjectReport& object)
{
    m_json.BeginObject();
    m_json.Member("path", object.path);
    m_json.Key("folder");
    m_json.Bool(object.folder);
    // "lose" and "gain" are written even when empty, while "errors" appears only when some step
    // failed.
    m_json.Key("lose");
    m_json.BeginArray();
    for (const CAce& ace : object.lose)
        WriteEntryJson(m_json, ace, m_accounts);
    m_json.EndArray();
    m_json.Key("gain");
    m_json.BeginArray();
    for (const CAce& ace : object.gain)
        WriteEntryJson(m_json, ace, m_accounts);
    m_json.EndArray();
    if (!object.failures.empty()) {
        m_json.Key("errors");
        m_json.BeginArray();
        for (const CFailure& failure : object.failures)
            WriteFailureJson(m_json, failure);
        m_json.EndArray();
    }
    m_json.EndObject();
}

void CJsonOutput::Failure(const std::string& path, const CFailure& failure)
{
    m_json.BeginObject();
    m_json.Member("path", path);
    m_json.Key("error");
    WriteFailureJson(m_json, failure);
    m_json.EndObject();
}

// Writes the same element as a failure; the text-form line is dropped.
void CJsonOutput::Refused(const std::string& path, const std::string& /*line*/, const CFailure& failure)
{
    Failure(path, failure);
}

void CJsonOutput::Skipped(const std::string& path, SkipReason why)
{
    m_json.BeginObject();
    m_json.Member("path", path);
    m_json.Member("skipped", SkipWord(why));
    m_json.EndObject();
}

void CJsonOutput::Interrupted()
{
    // The array simply ends; the exit by the signal tells the rest.
}

void CJsonOutput::Finish()
{
    // A second Finish writes nothing, so the array is closed and the line end written only once.
    if (m_finished)
        return;
    m_finished = true;
    m_json.EndArray();
    m_json.Finish();
}

} // namespace permix
