// Table Properties' OK and Undo on generated tables of 100 and 1,000 rows read through the load
// method and laid out: the working copy is read, scaled to half its width and applied as one
// dcFormatRows step, then undone. The time per row should stay flat (linear in rows): compare the
// "us_per_row" counter of the two sizes.
#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/tables/FormatRowsStep.h"
#include "editing/tables/TableProps.h"
#include "editing/undo/UndoStack.h"
#include "formats/import/load/DocLoad.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path TableFile(int rows)
{
    const fs::path file = fs::temp_directory_path() / ("velbench_table_" + std::to_string(rows) + ".rtf");
    std::ofstream out(file, std::ios::binary);
    out << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Before\\par\n";
    for (int r = 0; r < rows; ++r)
        out << "\\trowd\\cellx2000\\cellx4000\\cellx6000\\cellx8000\\pard\\intbl r" << r
            << "\\cell b\\cell c\\cell d\\cell\\row\n";
    out << "\\pard After\\par}";
    return file;
}

void BM_TablePropertiesOkAndUndo(benchmark::State& state)
{
    if (!vel::EngineIsUp())
        vel::StartEngine();
    const int rows = int(state.range(0));
    const fs::path file = TableFile(rows);
    auto doc = vel::NewDocWithForm();
    vel::TDocOpeningOptions options;
    options.FileName = file;
    options.Format = 7;
    if (!vel::LoadDocument(*doc, options, vel::DefaultLoadFlags(*doc))) {
        state.SkipWithError("the table did not load");
        return;
    }
    vel::PaginateToEnd(*doc);
    doc->Caret = { 1, 0, 0, 0 };
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        vel::TTablePropsModel model;
        model.Load(*doc);
        model.SetTableWidthTwips(model.TableWidth() / 2);
        const vel::TFormatRows_Request request = model.Request();
        vel::ExecuteCommand<vel::dcFormatRows>(*doc, { .Request = &request });
        vel::Undo(*doc);
        total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["rows"] = rows;
    state.counters["us_per_row"] = state.iterations() ? total / double(state.iterations()) / rows : 0;
    doc.reset();
    fs::remove(file);
}
BENCHMARK(BM_TablePropertiesOkAndUndo)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
