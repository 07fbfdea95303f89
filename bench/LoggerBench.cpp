// 1,000,000 job messages logged through a MarloxLogger into a log manager
// that writes each in its text form (and counts the bytes), beside spdlog
// formatting the same lines into a sink that counts them.
#include <benchmark/benchmark.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <QDateTime>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/runtime/services/BaseLogManager.h"
#include "core/services/MarloxLogger.h"

namespace {

constexpr int kMessages = 1000000;
constexpr int kJobs = 64;

// A zone of its own, so that local time is not looked up from
// /etc/localtime on every call.
const int kZone = [] {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return 0;
}();

class CountingLogManager : public MXCore::BaseLogManager {
public:
    void logMessage(unsigned long long, const MXCore::LogMessage& message) override {
        bytes += MarloxLogger::formatMessage(QDateTime::currentDateTime(), message).toUtf8().size();
        ++messages;
    }
    void releaseJob(unsigned long long) override {}
    MXCore::ILogInterface* defaultLogger() override { return &fallback; }
    MXCore::ILogInterface* createLogger(const QString&) override { return new MXCore::SimpleLogger; }
    MXCore::ILogInterface* createLogger(unsigned long long, const QString&) override {
        return new MXCore::SimpleLogger;
    }

    long long bytes = 0;
    long long messages = 0;
    MXCore::SimpleLogger fallback;
};

template <typename Mutex>
class CountingSink : public spdlog::sinks::base_sink<Mutex> {
public:
    long long bytes = 0;

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        spdlog::memory_buf_t formatted;
        spdlog::sinks::base_sink<Mutex>::formatter_->format(message, formatted);
        bytes += static_cast<long long>(formatted.size());
    }
    void flush_() override {}
};

const char kFlow[] = "Printing";
const char kElement[] = "Mover 1";
const char kTicket[] = "AB12C";
const char kFolder[] = "/jobs/in";
const char kOutFolder[] = "/jobs/out";

std::vector<std::string> JobFiles() {
    std::vector<std::string> files;
    for (int n = 0; n < kJobs; ++n) files.push_back("_AB12C_job" + std::to_string(n) + ".pdf");
    return files;
}

void Ours(benchmark::State& state) {
    benchmark::DoNotOptimize(kZone);
    CountingLogManager manager;
    TaskDescription job;
    job.module = "Mover";
    job.ticket = kTicket;
    job.flow = kFlow;
    job.element = kElement;
    job.folder = kFolder;
    std::vector<QString> files;
    for (const std::string& file : JobFiles()) files.push_back(QString::fromStdString(file));
    MarloxLogger logger(7, job, nullptr, &manager);
    const QString text = QStringLiteral("Moved file '%1' to folder '%3'");
    std::vector<MXCore::LogMessage> bases(kJobs);
    for (int n = 0; n < kJobs; ++n) {
        bases[n].file = files[n];
        bases[n].outfolder = kOutFolder;
    }
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            const int n = i % kJobs;
            logger.log(MXCore::Severity::Info, text, QList<QString>{files[n]}, bases[n], false);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.counters["bytes_per_message"] = double(manager.bytes) / double(manager.messages);
}

void Spdlog(benchmark::State& state) {
    auto sink = std::make_shared<CountingSink<std::mutex>>();
    spdlog::logger logger("Mover", sink);
    logger.set_pattern("%d.%m.%Y %H:%M:%S.%e %l %n\n    Message: %v");
    const std::vector<std::string> files = JobFiles();
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            const std::string& file = files[i % kJobs];
            logger.info(
                "Moved file '{}' to folder '{}'\n    Flow: {}\n    Element: {}\n    Ticket: {}\n    File: "
                "{}\n"
                "    Folder: {}\n    Outfolder: {}",
                file, kOutFolder, kFlow, kElement, kTicket, file, kFolder, kOutFolder);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.counters["bytes_per_message"] = double(sink->bytes) / double(kMessages * state.iterations());
}

}  // namespace

BENCHMARK(Ours)
    ->Name("JobMessages1M/MarloxLogger")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(Spdlog)->Name("JobMessages1M/spdlog")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
