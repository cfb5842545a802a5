// Arbitrary bytes as a file's security descriptor: the parser must not crash, a
// descriptor it accepts must build back into one it accepts with the same DACL,
// and the edit path (read, add an entry, write) must never write bytes that do not
// parse, nor write anything at all for input it refused.
#include "permix/accounts.h"
#include "permix/filesecurity.h"
#include "permix/securitydescriptor.h"
#include "permix/xattrio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

std::span<const std::uint8_t> g_input;
bool g_written = false;
std::vector<std::uint8_t> g_writtenBytes;

ssize_t FakeGet(const char*, const char*, void* value, std::size_t size)
{
    if (size == 0)
        return static_cast<ssize_t>(g_input.size());
    if (size < g_input.size()) {
        errno = EIO;
        return -1;
    }
    std::memcpy(value, g_input.data(), g_input.size());
    return static_cast<ssize_t>(g_input.size());
}

int FakeSet(const char*, const char*, const void* value, std::size_t size, int)
{
    g_written = true;
    const auto* p = static_cast<const std::uint8_t*>(value);
    g_writtenBytes.assign(p, p + size);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace permix;
    g_input = std::span<const std::uint8_t>(data, size);

    const auto parsed = CSecurityDescriptor::Parse(g_input);
    if (parsed) {
        const auto rebuilt = parsed->Build();
        const auto again = CSecurityDescriptor::Parse(rebuilt);
        if (!again || again->m_dacl != parsed->m_dacl || again->m_owner != parsed->m_owner
            || again->m_group != parsed->m_group || again->m_sacl != parsed->m_sacl)
            std::abort();
    }

    static const CAccountDirectory accounts("fuzzhost", LocalAccounts {});
    ScopedXattrOps seam(XattrOps {&FakeGet, &FakeSet});
    g_written = false;
    CMyFileSecurity security(accounts);
    if (security.GetInfoDir(".")) {
        security.Remove("Everyone");
        security.Add("Everyone", 0x09, 0xFFFFFFFF);
        security.Add("S-1-5-21-1-2-3-1001", 0x02, 0x80000000);
        security.Update();
    }
    if (g_written && (!parsed || !CSecurityDescriptor::Parse(g_writtenBytes)))
        std::abort();
    return 0;
}
