// Writes the seed corpora of the fuzz targets into one folder per target under the folder given: small
// valid inputs made by the readers' own writers, so that they follow the formats as they are today.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ExampleFiles.h"
#include "FuzzInput.h"
#include "app/shell/WindowPlacement.h"
#include "base/BinaryWriter.h"
#include "base/NumberFormat.h"
#include "base/TimeStamp.h"
#include "data/DataFile.h"
#include "data/RecordingJournal.h"
#include "model/Model.h"
#include "model/ModelFile.h"
#include "model/ModelText.h"
#include "settings/SettingsRecord.h"
#include "stim/StimulationRecord.h"

namespace {

namespace fs = std::filesystem;

// One fixed time is used instead of the clock, so the stamps in the seeds do not change from run
// to run.
const SystemTime kStamp{2024, 5, 5, 17, 9, 30, 15, 250};

// The corpus folder of one target. Constructing it creates the folder with its parents and leaves
// an existing one in place; adding a seed under a name already there replaces that file, while
// other files stay.
class SeedFolder {
 public:
  SeedFolder(const fs::path& root, const std::string& target) : folder_(root / target) {
    fs::create_directories(folder_);
  }

  void Add(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  // A seed counts as written only if the callback returns true and the writer is still ok.
  // Otherwise Require aborts before Add, so no half-written seed reaches the corpus.
  void AddWritten(const std::string& name, const std::function<bool(BinaryWriter&)>& write) const {
    bool written = false;
    const std::string bytes = BytesWritten(
        [&](std::FILE* stream) {
          BinaryWriter writer(stream);
          return write(writer) && writer.ok();
        },
        written);
    Require(written, "a seed is written");
    Add(name, bytes);
  }
  void AddLines(const std::string& name, const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    Add(name, text);
  }

 private:
  fs::path folder_;
};

// --- data files

std::unique_ptr<Sweep> MakeSweep(int channels, int points, bool leak, int seed) {
  auto sweep = std::make_unique<Sweep>(kSampleBytes, kStamp);
  sweep->numberOfChannels = channels;
  sweep->numberOfPoints = points;
  sweep->leakFlag = leak ? 1 : 0;
  sweep->sweepNumber = sweep->sweepNumberCopy = seed + 1;
  sweep->label = "sweep " + std::to_string(seed + 1);
  // AllocateBuffers takes no sizes, so the channel count, point count and leak flag have to be set
  // before it, and samples can be stored only after it.
  sweep->AllocateBuffers();
  for (int c = 0; c < channels; ++c) {
    for (int i = 0; i < points; ++i) {
      // The samples are a plain pattern that makes misplaced data easy to spot: with seed 1,
      // channel 1 and point 2 the sample is 1 + 7 + 6 = 14, and the leak sample there is -6.
      sweep->data[c][i] = static_cast<std::int16_t>(seed + 7 * c + 3 * i);
      if (leak) sweep->leakData[c][i] = static_cast<std::int16_t>(-3 * i);
    }
  }
  return sweep;
}

std::unique_ptr<GapFreeParams> MakeEvent() {
  auto event = std::make_unique<GapFreeParams>();
  event->kind = GapFreeParams::kComment;
  event->position = 4;
  event->comment = "drug on";
  return event;
}

// A pulsed series with leak sweeps and its stimulation, or a gap-free one with an event; a gap-free event
// sits in the sweep for versions before 2 and in the series after.
std::unique_ptr<QrSeries> MakeSeries(bool gapFree, int version) {
  auto series = std::make_unique<QrSeries>(kStamp);
  series->NumberOfChannels = gapFree ? 1 : 2;
  series->comment = gapFree ? "gap-free" : "pulsed";
  series->SetUserParam1Name("bath");
  series->SetUserParam1Unit("mM");
  // The gap-free series gets one sweep of 16 points on one channel without leak data; the pulsed
  // one gets two sweeps of 6 points on two channels with it. The loop must run before the version
  // branch below, which reaches into the first sweep.
  for (int s = 0; s < (gapFree ? 1 : 2); ++s)
    series->AddSweep(MakeSweep(series->NumberOfChannels, gapFree ? 16 : 6, !gapFree, s));
  if (gapFree && version < 2) {
    series->sweeps->gapFree = 1;
    series->sweeps->gapFreeEvents = MakeEvent();
  } else if (gapFree) {
    series->gapFree = 1;
    series->gapFreeEvents = MakeEvent();
  } else {
    series->stimulation = QrStimulation::MakeDefault();
  }
  return series;
}

// The data file layout of the given version, field by field as DataFile writes its own version.
bool WriteDataFile(BinaryWriter& writer, const std::vector<const QrSeries*>& series, int version, HostPort& host) {
  writer.WriteBytes(DataFile::kMagic, DataFile::kMagicBytes);
  writer.WriteI32(version);
  writer.WriteI32(kSampleBytes);
  // The count has to equal the number of series records that follow, since it is written ahead of
  // them.
  writer.WriteI32(static_cast<std::int32_t>(series.size()));
  for (const QrSeries* item : series)
    if (!item->WriteOnFile(writer, version, host)) return false;
  WriteTimeStamp(writer, kStamp);
  writer.WriteString("first text");
  writer.WriteString("");
  writer.WriteI32(0);
  // These 100 integers and the one before them close the file and take 404 bytes. The cut seed
  // made in AddDataFiles depends on that length.
  for (int i = 0; i < 100; ++i) writer.WriteI32(i % 3);
  return true;
}

void AddDataFiles(const SeedFolder& seeds, HostPort& host) {
  DataFile empty(kSampleBytes, kStamp);
  seeds.AddWritten("empty.dat", [&](BinaryWriter& writer) { return empty.WriteOnFile(writer, host); });
  // The loop runs up to the current format version, so raising kFormatVersion adds a seed by
  // itself. Both series are built anew for each version because the place of the gap-free event
  // depends on it.
  for (int version = 0; version <= DataFile::kFormatVersion; ++version) {
    const auto pulsed = MakeSeries(false, version);
    const auto gapFree = MakeSeries(true, version);
    seeds.AddWritten("version" + std::to_string(version) + ".dat", [&](BinaryWriter& writer) {
      return WriteDataFile(writer, {pulsed.get(), gapFree.get()}, version, host);
    });
  }
  // Damaged: cut inside the second series, whose first one comes back.
  const auto pulsed = MakeSeries(false, DataFile::kFormatVersion);
  // The damaged seed is made from a whole file of the current version, which must itself be
  // written without error before it is cut.
  const auto gapFree = MakeSeries(true, DataFile::kFormatVersion);
  bool written = false;
  const std::string whole = BytesWritten(
      [&](std::FILE* stream) {
        BinaryWriter writer(stream);
        return WriteDataFile(writer, {pulsed.get(), gapFree.get()}, DataFile::kFormatVersion, host) && writer.ok();
      },
      written);
  Require(written, "a seed is written");
  // Of the 500 bytes dropped, 404 are the closing integers, and the rest takes the texts, the time
  // stamp and the end of the second series. If the closing part of the layout grows, this number
  // must grow too, or the cut no longer reaches the series.
  seeds.Add("cut.dat", whole.substr(0, whole.size() - 500));
}

// --- recording journals

// A pulsed series of three sweeps, then a gap-free one whose second chunk came after two events, and a series
// whose first sweep a save already held.
void AddJournals(const SeedFolder& seeds, HostPort& host) {
  // All three journals grow out of this one string: each Add saves the bytes gathered so far, so
  // the order of the appends decides what a seed holds.
  std::string bytes;
  const auto append = [&bytes](const std::vector<std::uint8_t>& record) { bytes.append(record.begin(), record.end()); };
  append(RecordingJournal::EncodeHeader(kSampleBytes));
  auto pulsed = std::make_unique<QrSeries>(kStamp);
  pulsed->NumberOfChannels = 2;
  pulsed->stimulation = QrStimulation::MakeDefault();
  pulsed->AddSweep(MakeSweep(2, 6, true, 0));
  // The series record is encoded while the series holds just its first sweep. The two sweeps
  // appended next are separate records under the same number 1, which makes three in all.
  append(RecordingJournal::EncodeSeries(1, *pulsed, host));
  for (int s = 1; s < 3; ++s) append(RecordingJournal::EncodeSweep(1, *MakeSweep(2, 6, true, s), 2, host));
  auto gapFree = MakeSeries(true, DataFile::kFormatVersion);
  append(RecordingJournal::EncodeSeries(2, *gapFree, host));
  for (int e = 0; e < 2; ++e) append(RecordingJournal::EncodeEvent(2, *MakeEvent()));
  append(RecordingJournal::EncodeSweep(2, *MakeSweep(1, 16, false, 5), 1, host));
  seeds.Add("two-series.journal", bytes);
  // The pulsed series is encoded again under number 3 and still holds only the sweep of seed 0, as
  // the later sweeps were temporaries never added to it. HeaderOnly then reduces the record before
  // it is appended.
  append(RecordingJournal::HeaderOnly(RecordingJournal::EncodeSeries(3, *pulsed, host)));
  append(RecordingJournal::EncodeSweep(3, *MakeSweep(2, 6, true, 7), 2, host));
  seeds.Add("header-only.journal", bytes);
  // Nine bytes are less than the last sweep record, so only that record is torn and the ones
  // before it stay whole.
  seeds.Add("torn.journal", bytes.substr(0, bytes.size() - 9));
}

// --- settings and stimulus files

void AddSettingsFiles(const SeedFolder& seeds) {
  const auto add = [&](const std::string& name, const SettingsRecord& record) {
    bool written = false;
    seeds.Add(name, BytesWritten([&](std::FILE* stream) { return record.WriteToFile(stream, 10.0, 10.0); }, written));
    Require(written, "a settings seed is written");
  };
  add("defaults.set", SettingsRecord());
  SettingsRecord example;
  ApplyExampleSettings(example);
  add("example.set", example);
  // This record fills text fields: a file name, a command string, and a descriptor whose source
  // kind is set to equation to go with its formula text.
  SettingsRecord texts;
  texts.numberOfChannels = 3;
  texts.parametersFileName = "params.txt";
  texts.commandStrings[0] = "SEQ IV;WAIT";
  texts.channelDescriptors[1].sourceKind = ChannelDescriptor::kSourceEquation;
  texts.channelDescriptors[1].tableOrEquation = "2*X+1";
  add("texts.set", texts);
}

// A protocol with one ramp, one sine and one wave segment. The pointers from AppendSegment serve
// only to fill the segments in; nothing here deletes them.
std::unique_ptr<QrStimulation> MakeShapedProtocol() {
  auto protocol = std::make_unique<QrStimulation>();
  protocol->name = "Shapes";
  protocol->numberOfLeaks = 4;
  protocol->linkedSequence = "IV";
  QrStimSegment* ramp = protocol->AppendSegment();
  ramp->segmentClass = QrStimSegment::kRamp;
  ramp->voltageMv = 20.0;
  ramp->durationMs = 5.0;
  QrStimSegment* sine = protocol->AppendSegment();
  sine->segmentClass = QrStimSegment::kSine;
  sine->vFactor = 10.0;
  sine->tFactor = 1000.0;
  sine->durationMs = 2.0;
  QrStimSegment* wave = protocol->AppendSegment();
  wave->segmentClass = QrStimSegment::kWave;
  wave->wavePoints = {-80.0, -40.0, 0.0, 40.0};
  // The wave's duration is not set by hand like those of the ramp and the sine, so this call must
  // come after the wave points are in place.
  wave->UpdateWaveDuration(protocol->sampleIntervalMs);
  return protocol;
}

void AddStimulusFiles(const SeedFolder& seeds, HostPort& host) {
  const auto add = [&](const std::string& name, const QrStimulation* list) {
    seeds.AddWritten(name,
                     [&](BinaryWriter& writer) { return WriteListOnFile(writer, list, kStimulusFileVersion, host); });
  };
  // The list returned is a temporary that lives until the end of the statement, so the raw pointer
  // stays valid for the whole write.
  add("default.stm", MakeDefaultStimulationList().get());
  add("examples.stm", MakeExampleProtocols().get());
  add("shapes.stm", MakeShapedProtocol().get());
}

// --- model texts, their formulas, and window placements

// Every formula text of the model: user functions, variables, state formulas, rates, the current function.
void CollectFormulas(const Model& model, std::set<std::string>& formulas) {
  // The set keeps one copy of a text used in several places and orders the texts, so the numbering
  // in AddFormulas depends on the texts and not on where they were found.
  formulas.insert(model.CurrentFunction().text);
  for (int k = 0; k < model.NumberOfFunctions(); ++k) formulas.insert(model.Function(k).text);
  for (int k = 0; k < model.NumberOfVariables(); ++k) formulas.insert(model.Variable(k).text);
  for (int k = 0; k < model.NumberOfStates(); ++k) {
    const State& state = model.StateAt(k);
    for (const Formula* formula : {&state.current, &state.sigma, &state.initialProbability})
      formulas.insert(formula->text);
    // All pairs of states are tried, and a pair without a rate gives null and is skipped.
    for (int to = 0; to < model.NumberOfStates(); ++to)
      if (const Rate* rate = model.RateEntry(k, to)) formulas.insert(rate->formula.text);
  }
}

// The printed texts of the example models and of one using every section and rate flag; their model files go
// into modelFiles.
std::vector<std::vector<std::string>> ModelTexts(const fs::path& examples, HostPort& host,
                                                 std::set<std::string>& formulas,
                                                 std::vector<std::string>& modelFiles) {
  std::vector<std::vector<std::string>> texts;
  const std::vector<std::string> kinetic = {"SPECIAL CURRENT FUNCTION:P[1]*A[3]",
                                            "FUNCTIONS:",
                                            "FUNC[0]=EXP(X/A[2])",
                                            "FUNC[1]=FUNC[0](X)*STEP(X-A[6])",
                                            "VARIABLES:",
                                            "w[0]=A[0]*FUNC[1](V)",
                                            "w[1]=A[1]/(1+EXP(-(V-A[3])/A[4]))",
                                            "STATES:",
                                            "#0;C; i=0; sigma =0; initprob =1; x = 0.2; y = 0.5",
                                            "#1;O; i=A[5]*(V-A[6]); sigma =0.1; initprob =0",
                                            "#2;I; i=0; sigma =0; initprob =0; x = 0.8; y = 0.25",
                                            "RATES:",
                                            "FROM 0 TO 1:w[0]",
                                            "FROM 1 TO 0:w[1]",
                                            "FROM 1 TO 2 (FAST EQUILIBRIUM) :A[7]",
                                            "FROM 2 TO 1 (FAST EQUILIBRIUM) (NOT ACTIVE) :A[8]*R[1][2]",
                                            "PARAMETERS:",
                                            "a[0]=100",
                                            "a[1]=2.5e-3",
                                            "a[7]=40"};
  // The text above comes first and the two example files follow, so it becomes model0 in both the
  // text and the model file corpus.
  std::vector<std::vector<std::string>> sources = {kinetic};
  for (const char* name : {"PotassiumChannel.txt", "SodiumChannel.txt"}) {
    std::ifstream input(examples / name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(input, line);) lines.push_back(line);
    sources.push_back(lines);
  }
  for (const auto& source : sources) {
    // Each source gets a fresh model, so nothing carries over from the one before.
    Model model(host);
    const ModelTextResult result = ModelText::ApplyModelText(model, source);
    // The line and the message are printed first, because Require aborts and names only the
    // property.
    if (!result.success) std::fprintf(stderr, "line %d: %s\n", result.errorLine, result.message.c_str());
    Require(result.success, "a seed model text applies");
    // The seed is the text as the model prints it, not the source lines. It is stored in the same
    // order as the model files, so model1.txt and model1.mod describe the same model.
    texts.push_back(ModelText::PrintModelText(model));
    CollectFormulas(model, formulas);
    bool written = false;
    modelFiles.push_back(BytesWritten([&](std::FILE* stream) { return WriteModelFile(model, stream); }, written));
    Require(written, "a seed model file is written");
  }
  return texts;
}

// The oldest layout, version 1: the state count first, 200 parameters, currents as numbers, no variables.
void AddVersionOneModelFile(const SeedFolder& seeds) {
  seeds.AddWritten("version1.mod", [](BinaryWriter& writer) {
    writer.WriteI32(2);
    // A parameter is a number and two integers, 16 bytes, so the table takes 3200 bytes. Only
    // parameter 0 differs from zero; it is the one the rate formula A[0] below refers to.
    for (int k = 0; k < 200; ++k) {
      writer.WriteF64(k == 0 ? 100.0 : 0.0);
      writer.WriteI32(0);
      writer.WriteI32(0);
    }
    for (int k = 0; k < 2; ++k) {
      writer.WriteString(k == 0 ? "C" : "O");
      writer.WriteF64(k == 0 ? 0.0 : 2.5);
      writer.WriteI32(k);
      writer.WriteI32(0);
      writer.WriteF64(k == 0 ? 0.25 : 0.75);
      writer.WriteF64(0.5);
    }
    for (int from = 0; from < 2; ++from) {
      for (int to = 0; to < 2; ++to) {
        // The flag tells whether a rate follows. A state paired with itself has the flag alone, so
        // two states give four flags and two formulas, in the order 0-0, 0-1, 1-0, 1-1.
        writer.WriteI32(from != to ? 1 : 0);
        if (from == to) continue;
        writer.WriteString("A[0]");
        writer.WriteI32(0);
      }
    }
    return true;
  });
}

void AddFormulas(const SeedFolder& seeds, const std::set<std::string>& formulas) {
  int count = 0;
  // The counter moves only when a seed is added, so skipping an empty text leaves no gap in the
  // file names.
  for (const std::string& formula : formulas)
    if (!formula.empty()) seeds.AddLines("formula" + std::to_string(count++) + ".txt", {formula});
  // The function parser target takes the first line as the formula and the later ones as user
  // functions, so here FUNC[0] is EXP10(X/25) and FUNC[1] is SQRT(FABS(X)).
  seeds.AddLines("calls.txt", {"FUNC[0](V/2)*A[1]+W[2]-P[1]/R[0][1]^2-FUNC[1](-X)", "EXP10(X/25)", "SQRT(FABS(X))"});
  seeds.AddLines("builtins.txt", {"-INV(LOG(X))+LOG10(T)*SIN(C)-COS(-1.5E-3)^-.5"});
}

void AddNumberTexts(const SeedFolder& seeds) {
  int count = 0;
  // Seven values in three notations give number0.txt to number20.txt, covering zero, negative,
  // very small and large numbers.
  for (const double value : {0.0, 1.0, -80.0, 2.5e-12, 1.5e9, 123456.789, -0.000471})
    for (const std::string& text :
         {FormatWithPrefix(value, "V"), FormatWithPrefix(value, "Ohm"), FormatGeneral(value, 10)})
      seeds.Add("number" + std::to_string(count++) + ".txt", text);
  seeds.Add("micro.txt", "5 uA");
}

void AddPlacements(const SeedFolder& seeds) {
  WindowPlacement normal;
  normal.normal = {100, 80, 1380, 880};
  // Copied from the normal placement, so the two records differ only in the show command and the
  // flags.
  WindowPlacement maximized = normal;
  maximized.showCommand = WindowPlacement::kShowMaximized;
  maximized.flags = 2;
  WindowPlacement offScreen;
  offScreen.normal = {-5000, 9000, -3000, 9600};
  int count = 0;
  for (const WindowPlacement* placement : {&normal, &maximized, &offScreen}) {
    const std::vector<std::uint8_t> record = placement->Encode();
    // The string is built from the iterators, not from a C string, so zero bytes inside the record
    // are kept.
    seeds.Add("placement" + std::to_string(count++) + ".bin", std::string(record.begin(), record.end()));
  }
}

void AddCommandFiles(const SeedFolder& seeds) {
  seeds.Add("two-series.cmd", "VHOLD -0.06; SW 0; WAIT;\r\nVHOLD -0.08; SW 1; WAIT;\r\n");
  // These lines have no separators, and the reader runs lines together, so the text becomes "VHOLD
  // -0.06SW 0BREAKSTOP".
  seeds.Add("lines.cmd", "VHOLD -0.06\nSW 0\nBREAK\nSTOP\n");
  // One line without an end, holding a lower-case keyword, an empty command between two
  // separators, and a last command of three characters, the shortest the reader gives.
  seeds.Add("settings.cmd",
            "setmode wholecell;AVERAGE 0;OVERLAY;G2 4.5;OFF1 0.25;GAIN3 7;FILTER -2000;D5 1;DO 101;A3 0.5;"
            "COMMENT Bath B, cell 3;DONOTHING 500;COMMAND 3;;STO");
  // The text starts with a UTF-8 byte order mark. A hexadecimal escape runs on as long as hex
  // digits follow, so the character after \xBF must not be one; Z ends it here.
  seeds.Add("bom.cmd", "\xEF\xBB\xBFZAPAMPLITUDE 0.4;ZAPDURATION 1E-3;POLLUX_MOVE_REL 100");
}

void AddWaveFiles(const SeedFolder& seeds) {
  seeds.AddLines("steps.txt", {"-80", "-80", "-20.5", "1e1", "+40", "-80"});
  // Mixes a byte order mark, CR LF ends, a blank line, leading spaces, a lone CR and a last line
  // without an end.
  seeds.Add("crlf.txt", "\xEF\xBB\xBF-60\r\n\r\n  -59.75\r\n12\r\n  34\r-1.5e-3");
  // The third line is not a number, which gives the target a file with a bad line.
  seeds.Add("word.txt", "1\n2\nthree\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SEED-FOLDER EXAMPLES-FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  // One host that answers yes to every question serves all the writers below.
  AnsweringHost host(true);
  AddDataFiles(SeedFolder(root, "data_file"), host);
  AddJournals(SeedFolder(root, "recording_journal"), host);
  AddSettingsFiles(SeedFolder(root, "settings_file"));
  AddStimulusFiles(SeedFolder(root, "stimulus_file"), host);
  std::set<std::string> formulas;
  std::vector<std::string> modelFiles;
  // Fills formulas and modelFiles as well as returning the texts, so it has to run before the
  // model file and function parser seeds are added.
  const auto texts = ModelTexts(argv[2], host, formulas, modelFiles);
  const SeedFolder modelSeeds(root, "model_text");
  for (std::size_t i = 0; i < texts.size(); ++i) modelSeeds.AddLines("model" + std::to_string(i) + ".txt", texts[i]);
  const SeedFolder modelFileSeeds(root, "model_file");
  for (std::size_t i = 0; i < modelFiles.size(); ++i)
    modelFileSeeds.Add("model" + std::to_string(i) + ".mod", modelFiles[i]);
  AddVersionOneModelFile(modelFileSeeds);
  AddFormulas(SeedFolder(root, "function_parser"), formulas);
  AddNumberTexts(SeedFolder(root, "number_text"));
  AddPlacements(SeedFolder(root, "window_placement"));
  AddCommandFiles(SeedFolder(root, "command_file"));
  AddWaveFiles(SeedFolder(root, "wave_file"));
  return 0;
}
