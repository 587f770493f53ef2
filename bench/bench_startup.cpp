// From process start to the login dialog shown, against a bare Qt program that
// shows one QDialog, all on the offscreen platform and timed in the same run;
// the program should stay within 1.5x. chenghe_probe is the program itself
// with a probe that ends it when the login is shown; bare_dialog ends when
// its dialog is shown.
//
// The login comes up one second after the main window is created (Timer3),
// a wait no start-up can shorten, so two figures are reported:
//   ratio       the program's time less that second, against the bare program:
//               the delay the operator sees beyond the wait;
//   ratio_serial the program with the wait skipped (CHENGHE_PROBE_SKIP_WAIT), so
//               that the show step and the first painting of the main window
//               also come before the login.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr double LoginWaitMs = 1000;   // Timer3's interval
QString home;

// Milliseconds from start to exit; negative when the program did not report.
double timeToShown(const QString &program, const QStringList &arguments, const char *report,
                   bool skipWait = false)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (skipWait)
        environment.insert("CHENGHE_PROBE_SKIP_WAIT", "1");
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    const double elapsed = clock.nsecsElapsed() / 1e6;
    return process.readAllStandardOutput().contains(report) ? elapsed : -1;
}

void StartupToLoginDialog(benchmark::State &state)
{
    const QString folder = QCoreApplication::applicationDirPath() + "/";
    const QStringList arguments = {"--home", home};
    double program = 0, serial = 0, bare = 0;
    for (auto _ : state) {
        const double b = timeToShown(folder + "bare_dialog", {}, "dialog shown");
        const double p = timeToShown(folder + "chenghe_probe", arguments, "login shown");
        const double s = timeToShown(folder + "chenghe_probe", arguments, "login shown", true);
        if (p < 0 || s < 0 || b < 0) {
            state.SkipWithError("a program did not show its dialog");
            return;
        }
        bare += b;
        program += p - LoginWaitMs;
        serial += s;
    }
    const double n = double(state.iterations());
    state.counters["bare_ms"] = bare / n;
    state.counters["chenghe_ms"] = program / n;
    state.counters["serial_ms"] = serial / n;
    state.counters["ratio"] = program / bare;
    state.counters["ratio_serial"] = serial / bare;
}
BENCHMARK(StartupToLoginDialog)->Iterations(20)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    home = dir.path();
    QProcess init;
    init.start(QCoreApplication::applicationDirPath() + "/chenghe_probe", {"--init-db", "--home", home});
    if (!init.waitForFinished(60000) || init.exitCode() != 0) {
        std::fprintf(stderr, "chenghe_probe --init-db failed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
