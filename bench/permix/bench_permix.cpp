// The descriptor codec on descriptors captured from an ntfs-3g volume.
#include "permix/backup.h"
#include "permix/securitydescriptor.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Finds the first line of the descriptors file that starts with the name plus "=0x" and turns the
// hex digits after it into bytes; gives an empty vector when no line matches or the file cannot be
// read.
std::vector<std::uint8_t> Captured(const std::string& name)
{
    std::ifstream in(TEMPEX_SOURCE_DIR "/tests/permix/data/descriptors.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + "=0x", 0) != 0)
            continue;
        std::vector<std::uint8_t> bytes;
        // Digits start just past "name=0x". For "folder=0x0102", i starts at 9 and the bytes are
        // {0x01, 0x02}; an odd last digit is dropped.
        for (std::size_t i = name.size() + 3; i + 1 < line.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(line.substr(i, 2), nullptr, 16)));
        return bytes;
    }
    return {};
}

void BM_ParseFolderDescriptor(benchmark::State& state)
{
    // The file is read before the loop, so only Parse is timed.
    const auto bytes = Captured("folder");
    for (auto _ : state)
        benchmark::DoNotOptimize(permix::CSecurityDescriptor::Parse(bytes));
}
BENCHMARK(BM_ParseFolderDescriptor);

void BM_EditAndBuildFolderDescriptor(benchmark::State& state)
{
    const auto sd = *permix::CSecurityDescriptor::Parse(Captured("folder"));
    permix::CAce ace;
    ace.type = 1;
    ace.flags = 9;
    ace.mask = 0xFFFFFFFF;
    ace.sid = *permix::CSid::FromText("S-1-5-21-1-2-3-1001");
    for (auto _ : state) {
        // Each iteration edits a fresh copy, so the list does not grow from one run to the next.
        auto copy = sd;
        copy.m_dacl->m_entries.push_back(ace);
        copy.m_dacl->Canonicalize();
        const auto bytes = copy.Build();
        // Parsing the built bytes times the whole round trip.
        benchmark::DoNotOptimize(permix::CSecurityDescriptor::Parse(bytes));
    }
}
BENCHMARK(BM_EditAndBuildFolderDescriptor);

// What the backup adds per object before it is written: the line with its SDDL and
// hex forms.
void BM_BackupLine(benchmark::State& state)
{
    const auto bytes = Captured("folder");
    for (auto _ : state)
        benchmark::DoNotOptimize(permix::BackupLine("/mnt/win/tree/d042/f017.txt", bytes));
}
BENCHMARK(BM_BackupLine);

} // namespace
