#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

bool given(int argc, char** argv, const char* flag)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            return true;
    return false;
}

} // namespace

// A QApplication exists so that benchmarks of pictures, fonts and widgets can run offscreen.
// Every benchmark runs five times and reports its median (and the spread) unless the
// command line says otherwise; set here rather than per benchmark, so that the registered
// names stay plain.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!given(argc, argv, "--benchmark_repetitions"))
        args.push_back(repetitions);
    if (!given(argc, argv, "--benchmark_report_aggregates_only") && !given(argc, argv, "--benchmark_display_aggregates_only"))
        args.push_back(aggregates);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
