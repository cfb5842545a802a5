// Downloading 100 MB from a loopback server: CHttpClient::DownloadFile against the
// curl command line on the same server, in one run. Prints the ratio of their
// throughputs (DownloadFile / curl) at the end.

#include <spawn.h>
#include <sys/wait.h>

#include <benchmark/benchmark.h>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "net/httpclient.h"
#include "support/fakeserver.h"

namespace {

// 100 MiB. The same count goes into the request path and into every throughput figure, so both
// sides speak of one size.
constexpr std::int64_t kBytes = 100 * 1024 * 1024;

testing_support::FakeServer* g_server = nullptr;
QTemporaryDir* g_dir = nullptr;
// The shortest time seen per case name, filled by Record during the runs and read by main after
// them.
std::map<std::string, double> g_bestSeconds;

QString Address() { return g_server->Url("/file/" + QString::number(kBytes)); }

void Record(const char* name, std::chrono::steady_clock::duration d) {
  const double s = std::chrono::duration<double>(d).count();
  // The first run of a name inserts its time; later runs keep the minimum, so each printed figure
  // is that case's best iteration.
  auto [it, fresh] = g_bestSeconds.emplace(name, s);
  if (!fresh) it->second = std::min(it->second, s);
}

// A progress callback that does nothing and returns 0, so the progress case adds only the cost of
// having one set.
std::uint32_t Quiet(std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::uint32_t, std::uint32_t, void*, void*,
                    void*) {
  return 0;
}

void DownloadFile(benchmark::State& state, bool withProgress) {
  const QString target = g_dir->filePath("client.bin");
  for (auto _ : state) {
    // Each download starts from a newly constructed client.
    net::CHttpClient client;
    if (withProgress) client.m_pfnProgress = &Quiet;
    const auto start = std::chrono::steady_clock::now();
    // A failed call or any status other than 200 stops the case; a time is recorded only after a
    // download that succeeded.
    if (!client.DownloadFile(Address(), target) || client.m_nStatus != 200) {
      state.SkipWithError("DownloadFile failed");
      break;
    }
    Record(withProgress ? "DownloadFile+progress" : "DownloadFile", std::chrono::steady_clock::now() - start);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_DownloadFile(benchmark::State& state) { DownloadFile(state, false); }
void BM_DownloadFileWithProgress(benchmark::State& state) { DownloadFile(state, true); }

void BM_CurlCommandLine(benchmark::State& state) {
  std::string target = g_dir->filePath("curl.bin").toStdString();
  std::string url = Address().toStdString();
  for (auto _ : state) {
    // posix_spawn takes a null-terminated array of mutable char pointers; target and url live
    // outside the loop, so their data() stays valid while curl runs.
    char* argv[] = {const_cast<char*>("curl"),
                    const_cast<char*>("-sS"),
                    const_cast<char*>("-o"),
                    target.data(),
                    url.data(),
                    nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    int status = 0;
    // Short-circuiting means waitpid runs only after a successful spawn. The timing includes
    // curl's process start, as the measured span begins before the spawn.
    if (posix_spawn(&pid, "/usr/bin/curl", nullptr, nullptr, argv, environ) != 0 || ::waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("curl failed");
      break;
    }
    Record("curl", std::chrono::steady_clock::now() - start);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

// Five fixed iterations on wall-clock time, since the work happens in the server and in a child
// process, which this thread's CPU time would not count.
BENCHMARK(BM_CurlCommandLine)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadFile)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadFileWithProgress)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The server is on loopback; a proxy from the environment must not catch it.
  ::setenv("no_proxy", "127.0.0.1", 1);
  ::setenv("NO_PROXY", "127.0.0.1", 1);
  benchmark::Initialize(&argc, argv);
  testing_support::FakeServer server;
  QTemporaryDir dir;
  // A port of zero or less is taken as a server that did not start.
  if (server.Port() <= 0 || !dir.isValid()) {
    std::fprintf(stderr, "bench_net: the loopback server did not start\n");
    return 1;
  }
  g_server = &server;
  g_dir = &dir;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The summary needs both the curl and the plain DownloadFile figures; a filter that ran only one
  // of them prints nothing.
  if (g_bestSeconds.count("curl") && g_bestSeconds.count("DownloadFile")) {
    const double mb = double(kBytes) / (1024 * 1024);
    for (const auto& [name, s] : g_bestSeconds)
      std::printf("%-22s best %7.1f ms  %7.1f MiB/s\n", name.c_str(), s * 1000, mb / s);
    // With the same byte count on both sides, the ratio of throughputs equals curl's best time
    // over DownloadFile's best time.
    std::printf("throughput ratio DownloadFile / curl = %.2f (goal >= 0.9)\n",
                g_bestSeconds["curl"] / g_bestSeconds["DownloadFile"]);
  }
  return 0;
}
