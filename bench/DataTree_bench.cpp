// The data tree of a data file of 1,000 series of 100 sweeps (100,000 items) in the Qt tree control, shown
// offscreen: reading the file and building the tree from scratch, building alone, and what one sweep added
// while recording costs (append it, bring the tree up to date, as the periodic look and message 1032 do).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "FakeHost.h"
#include "data/DataFile.h"
#include "data/ui/CQuarbelDoc.h"
#include "data/ui/Tree.h"
#include "settings/SettingsSets.h"
#include "stim/QrStimulation.h"

namespace {

constexpr int kSeries = 1000;
constexpr int kSweepsPerSeries = 100;
constexpr int kPoints = 50;

// Qt needs one application object before any widget exists, so each benchmark calls this before it
// makes a ShownTree. Later calls find the static already set and do nothing.
void EnsureApplication() {
  static std::unique_ptr<QApplication> application = [] {
    // The platform is chosen while QApplication is constructed, so the variable has to be set
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, which must live as long as it does; hence
    // the statics.
    static int argc = 1;
    static char name[] = "DataTree_bench";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
  }();
}

std::unique_ptr<Sweep> SmallSweep() {
  auto sweep = std::make_unique<Sweep>();
  sweep->numberOfPoints = kPoints;
  sweep->AllocateBuffers();
  for (int i = 0; i < kPoints; ++i) sweep->data[0][i] = static_cast<std::int16_t>(i);
  return sweep;
}

// The data file on disk, written once.
const std::string& FilePath(HostPort& host) {
  static const std::string path = [&host] {
    const std::string written = (std::filesystem::temp_directory_path() / "quarbel-tree-bench.dat").string();
    DataFile file;
    for (int s = 0; s < kSeries; ++s) {
      auto series = std::make_unique<QrSeries>();
      series->stimulation = QrStimulation::MakeDefault();
      for (int k = 0; k < kSweepsPerSeries; ++k) series->AddSweep(SmallSweep());
      file.AddSeries(std::move(series));
    }
    std::string reason;
    // Every benchmark here loads this file, so there is nothing to measure without it.
    if (file.SaveToPath(written, host, reason) != DataFile::SaveResult::kSaved) std::abort();
    return written;
  }();
  return path;
}

struct ShownTree {
  ShownTree() : document(host, settings), tree(document) {
    tree.resize(300, 400);
    tree.show();
  }
  // Reads into a new DataFile and hands it to the document only after a complete read; on failure
  // the document keeps the file it had.
  bool Load() {
    int version = 0;
    auto file = std::make_unique<DataFile>();
    if (file->LoadFromPath(FilePath(host), version, host) != DataFile::LoadResult::kRead) return false;
    document.Data().CurrentSlot() = std::move(file);
    return true;
  }
  // Counts the first top-level item's children and grandchildren: 1 root + 1000 series * (1 + 100
  // sweeps) = 101001. An empty tree gives 0.
  int Items() const {
    int items = tree.Control().topLevelItemCount();
    const QTreeWidgetItem* root = tree.Control().topLevelItem(0);
    for (int i = 0; root != nullptr && i < root->childCount(); ++i) items += 1 + root->child(i)->childCount();
    return items;
  }

  // The order matters: settings uses host, document uses both and tree uses document, so each is
  // built after what it refers to and destroyed before it.
  FakeHost host;
  SettingsSets settings{host};
  CQuarbelDoc document;
  Tree tree;
};

void BM_ReadFileAndBuildTree(benchmark::State& state) {
  EnsureApplication();
  ShownTree shown;
  for (auto _ : state) {
    if (!shown.Load()) state.SkipWithError("the data file was not read");
    shown.tree.Core().UpdateTree(false);
  }
  state.counters["items"] = shown.Items();
}
BENCHMARK(BM_ReadFileAndBuildTree)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_BuildTreeOfLoadedFile(benchmark::State& state) {
  EnsureApplication();
  ShownTree shown;
  if (!shown.Load()) state.SkipWithError("the data file was not read");
  for (auto _ : state) {
    // Clearing the mark makes UpdateTree build the tree again; otherwise later iterations would
    // find the file already shown.
    shown.document.Data().Current()->shownInTree = 0;
    shown.tree.Core().UpdateTree(false);
  }
  state.counters["items"] = shown.Items();
}
BENCHMARK(BM_BuildTreeOfLoadedFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_AddSweepWhileRecording(benchmark::State& state) {
  EnsureApplication();
  ShownTree shown;
  if (!shown.Load()) state.SkipWithError("the data file was not read");
  shown.tree.Core().UpdateTree(false);
  // Stays valid through the loop because the document's file is not replaced after this point.
  QrSeries* recording = shown.document.Data().Current()->series->ListLast();
  for (auto _ : state) {
    // Allocating and filling the sweep is left out of the time; only the append and the tree's
    // update count.
    state.PauseTiming();
    auto sweep = SmallSweep();
    state.ResumeTiming();
    {
      // The lock covers the append alone and is released before the tree is updated.
      std::lock_guard lock(shown.document.Data().DataLock());
      recording->AddSweep(std::move(sweep));
    }
    shown.tree.Core().UpdateTree(false);
    // Handles the events the update has queued, so their cost falls within the iteration that
    // caused them.
    QCoreApplication::processEvents();
  }
  state.counters["items"] = shown.Items();
}
// The count is fixed because each iteration lengthens the last series, here from 100 to 300
// sweeps; a varying count would measure a different tree each run.
BENCHMARK(BM_AddSweepWhileRecording)->Unit(benchmark::kMicrosecond)->Iterations(200)->UseRealTime();

}  // namespace
