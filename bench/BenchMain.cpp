// Benchmarks whose inputs are known only at run time (the corpus) register themselves here,
// after the command line is read, beside the ones registered statically.
#include <benchmark/benchmark.h>

void RegisterRefPackBenchmarks();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RegisterRefPackBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
