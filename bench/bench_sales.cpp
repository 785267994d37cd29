// The basket at scale: adding a line, changing a quantity and deleting a line
// at line 50,000 beside the same at line 1. The totals change by the one line
// each time, so the figures should match; only deleting the FIRST of 50,000
// lines pays for moving the lines after it up.
#include "benchsupport.h"
#include "core/globals.h"
#include "sale/salesscreen.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace qm;
using namespace qm::pos;

namespace {

SaleLine line(int i)
{
    SaleLine l;
    l.productCode = 100000 + i;
    l.description = QStringLiteral("Demo product %1").arg(i);
    l.packSize = 10;
    l.quantity = 2;
    l.price = *Money::parse(QStringLiteral("30.00"));
    l.priceExVat = *Money::parse(QStringLiteral("26.09"));
    l.vatCode = 1;
    l.warehouse = 1;
    return l;
}

void fill(SalesScreen& s, int lines)
{
    for (int i = 0; i < lines; ++i) s.addLine(line(i));
}

// Adds the n-th line; the line is taken off again outside the timing.
void addNth(benchmark::State& state)
{
    const int before = int(state.range(0)) - 1;
    SalesScreen s;
    fill(s, before);
    for (auto _ : state) {
        s.addLine(line(before));
        state.PauseTiming();
        s.deleteLine(before);
        state.ResumeTiming();
    }
    if (s.lineCount() != before) state.SkipWithError("basket changed");
}
BENCHMARK(addNth)->Arg(1)->Arg(bench::dataSize(50000, 50))->Unit(benchmark::kMicrosecond) QM_SMOKE;

// Changes the quantity of the last of n lines, back and forth.
void changeQuantityAtLine(benchmark::State& state)
{
    const int n = int(state.range(0));
    SalesScreen s;
    fill(s, n);
    Quantity q = 3;
    for (auto _ : state) {
        s.changeQuantity(n - 1, q);
        q = q == Quantity(3) ? Quantity(2) : Quantity(3);
    }
}
BENCHMARK(changeQuantityAtLine)->Arg(1)->Arg(bench::dataSize(50000, 50))->Unit(benchmark::kMicrosecond) QM_SMOKE;

// Deletes the last of n lines (the cashier's usual correction); put back
// outside the timing.
void deleteLastOf(benchmark::State& state)
{
    const int n = int(state.range(0));
    SalesScreen s;
    fill(s, n);
    for (auto _ : state) {
        s.deleteLine(n - 1);
        state.PauseTiming();
        s.addLine(line(n - 1));
        state.ResumeTiming();
    }
}
BENCHMARK(deleteLastOf)->Arg(1)->Arg(bench::dataSize(50000, 50))->Unit(benchmark::kMicrosecond) QM_SMOKE;

// Deletes the first of n lines: the lines after it move up by one.
void deleteFirstOf(benchmark::State& state)
{
    const int n = int(state.range(0));
    SalesScreen s;
    fill(s, n);
    for (auto _ : state) {
        s.deleteLine(0);
        state.PauseTiming();
        s.addLine(line(0));
        state.ResumeTiming();
    }
}
BENCHMARK(deleteFirstOf)->Arg(1)->Arg(bench::dataSize(50000, 50))->Unit(benchmark::kMicrosecond) QM_SMOKE;

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, {});
}
