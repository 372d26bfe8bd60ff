/*
 * Saves a model to a binary stream and loads it back, including files of older format versions.
 * Both directions go through a ModelFileContent record: saving fills it from the model and writes
 * it in the newest layout, loading fills it from the model, overwrites it field by field and
 * applies it only after the whole read succeeded. The version found at the start of the file
 * decides which later fields are read and how missing ones are replaced. The format has no field
 * names or offsets, so writer and reader must handle the same fields in the same order.
 */
#include "model/ModelFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/AtomicFileWriter.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/FileHandle.h"
#include "base/HostPort.h"
#include "base/NumberFormat.h"
#include "model/FunctionParser.h"
#include "model/Model.h"
#include "model/ModelFileContent.h"

namespace {

// Version 1 files hold only the first 200 parameters; later ones hold Model::kParameterCount.
constexpr int kVersion1ParameterCount = 200;
// Precision used when a current or sigma stored as a number in an older file is turned into
// formula text.
constexpr int kFormerCurrentDigits = 10;

// The field order must match what ReadState reads for the newest version. A field added here needs
// a new version number and a branch there, or existing files would be read out of step.
void WriteState(BinaryWriter& writer, const ModelFileContent::StateRecord& state) {
  writer.WriteString(state.label);
  writer.WriteString(state.current);
  writer.WriteF64(state.sigmaValue);
  writer.WriteI32(state.index);
  writer.WriteI32(state.reserved1);
  writer.WriteF64(state.x);
  writer.WriteF64(state.y);
  writer.WriteString(state.sigma);
  writer.WriteI32(state.reserved2);
  writer.WriteString(state.initialProbability);
}

// ReadFormulaList expects this layout: the count first, then exactly that many strings.
void WriteTexts(BinaryWriter& writer, const std::vector<std::string>& texts) {
  writer.WriteI32(static_cast<std::int32_t>(texts.size()));
  for (const std::string& text : texts) writer.WriteString(text);
}

void WriteContent(BinaryWriter& writer, const ModelFileContent& content) {
  const int n = static_cast<int>(content.states.size());
  // The marker must exceed the offset by more than 3, because ReadVersion only then takes the next
  // integer as the number of states.
  writer.WriteI32(kModelFileVersionOffset + kModelFileVersion);
  writer.WriteI32(n);
  writer.WriteF64(content.rateVoltageDivisor);
  writer.WriteF64(content.stateVoltageDivisor);
  writer.WriteF64(content.currentDivisor);
  // The number of parameters is not stored; the reader expects Model::kParameterCount triples of
  // value, fit flag and alternative flag.
  for (std::size_t k = 0; k < content.parameters.size(); ++k) {
    writer.WriteF64(content.parameters[k]);
    writer.WriteI32(content.fitFlags[k]);
    writer.WriteI32(content.alternativeFlags[k]);
  }
  for (const ModelFileContent::StateRecord& state : content.states) WriteState(writer, state);
  // One cursor walks the list while the loops visit the pairs row by row, so the transitions must
  // be sorted by from, then by to, with both below n. An entry out of that order would hold the
  // cursor, and it and all entries after it would be written as absent.
  auto transition = content.transitions.begin();
  for (int from = 0; from < n; ++from) {
    for (int to = 0; to < n; ++to) {
      const bool present = transition != content.transitions.end() && transition->from == from && transition->to == to;
      // Every pair gets a flag, the diagonal included: 3 states give 9 flags, and only a flag of 1
      // is followed by a text and two switches.
      writer.WriteI32(present ? 1 : 0);
      if (!present) continue;
      writer.WriteString(transition->text);
      writer.WriteI32(transition->fast ? 1 : 0);
      writer.WriteI32(transition->active ? 1 : 0);
      ++transition;
    }
  }
  WriteTexts(writer, content.variables);
  WriteTexts(writer, content.functions);
  writer.WriteString(content.currentFunction);
  writer.WriteI32(content.calculateCurrentFunction ? 1 : 0);
  writer.WriteI32(content.automaticCurrent ? 1 : 0);
  writer.WriteI32(content.useChannelCurrent ? 1 : 0);
  writer.WriteF64(content.reserve.value1);
  writer.WriteF64(content.reserve.value2);
  // The records go out without a count before them, so their number and the lengths of their
  // arrays are part of the format. The count written after them is a plain stored value and bounds
  // no loop.
  for (const ModelFileReserve::Record& record : content.reserve.records) {
    for (int value : record.integers) writer.WriteI32(value);
    for (double value : record.values) writer.WriteF64(value);
    writer.WriteString(record.text);
  }
  writer.WriteI32(content.reserve.count);
  for (std::size_t k = 0; k < content.initialProbabilityValues.size(); ++k) {
    writer.WriteF64(content.initialProbabilityValues[k]);
    writer.WriteI32(content.initialProbabilityFitFlags[k]);
  }
}

// Reads one file into a content record. Every field is checked as it is read; the first failure ends the
// read with the message of that field.
class ModelFileReader {
 public:
  ModelFileReader(std::FILE* stream, Model& model) : reader_(stream), model_(model), parser_(model.Host()) {}

  // The order of the calls is the order of the fields in the file. ReadVersion has to come first,
  // since the other steps depend on version_ and stateCount_.
  bool Read(ModelFileContent& content) {
    return ReadVersion() && ReadScalesAndParameters(content) && ReadStates(content) && ReadTransitions(content) &&
           ReadVariables(content) && ReadFunctions(content) && ReadCurrentFunction(content) && ReadReserve(content) &&
           ReadInitialProbabilities(content);
  }

 private:
  void Message(const std::string& text) {
    if (!model_.ApplyingText()) model_.Host().Alert(text);
  }
  bool Fail(const std::string& text) {
    Message(text);
    return false;
  }
  // Only tests the text; the parse result is dropped and the content record keeps the string.
  bool Parses(const std::string& text) { return parser_.Parse(text) != nullptr; }
  // Counts and flags are ints in the file; the model keeps flags as switches.
  bool ReadSwitch(bool& value) {
    value = reader_.ReadI32() != 0;
    return reader_.ok();
  }

  // The first integer carries the version and, in old files, the number of states too. For 12
  // states, -12 means version 2 and 20012 means version 3; a marker of the offset plus 9 means
  // version 9, with the number of states in the next integer. Any remaining value is version 1 and
  // is itself the number of states.
  bool ReadVersion() {
    // Held in 64 bits so that negating the smallest 32-bit value below cannot overflow; the result
    // then fails the range check.
    const std::int64_t marker = reader_.ReadI32();
    std::int64_t states = 0;
    if (marker < 0) {
      version_ = 2;
      states = -marker;
    } else if (marker > 19999) {
      version_ = 3;
      states = marker - 20000;
    } else if (marker > kModelFileVersionOffset + 3) {
      version_ = static_cast<int>(marker) - kModelFileVersionOffset;
      // A negative number of states is taken as 0 here and does not fail the load.
      states = std::max<std::int64_t>(reader_.ReadI32(), 0);
    } else {
      version_ = 1;
      states = marker;
    }
    if (!reader_.ok() || states < 0 || states > Model::kMaxStates) return Fail("bad #of states");
    stateCount_ = static_cast<int>(states);
    return true;
  }

  bool ReadScalesAndParameters(ModelFileContent& content) {
    // For version 1 the divisors and the parameters from index 200 on keep the values the record
    // already had from the model.
    int count = kVersion1ParameterCount;
    if (version_ >= 2) {
      content.rateVoltageDivisor = reader_.ReadF64();
      content.stateVoltageDivisor = reader_.ReadF64();
      content.currentDivisor = reader_.ReadF64();
      if (!reader_.ok()) return Fail("error reading scalevrates");
      count = Model::kParameterCount;
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
      content.parameters[k] = reader_.ReadF64();
      if (!reader_.ok()) return Fail("error reading param");
      content.fitFlags[k] = reader_.ReadI32();
      if (!reader_.ok()) return Fail("error reading dofit");
      content.alternativeFlags[k] = reader_.ReadI32();
      if (!reader_.ok()) return Fail("error reading use Alt param");
    }
    return true;
  }

  // Positions outside the drawing area (or not numbers) cannot be shown or edited; they are brought inside.
  static double DiagramPosition(double value) { return std::isnan(value) ? 0.5 : std::clamp(value, 0.0, 1.0); }

  bool ReadState(ModelFileContent::StateRecord& state) {
    state.label = reader_.ReadString();
    // Version 1 stores the current as a number; it becomes text because the record holds a
    // formula.
    if (version_ == 1) {
      state.current = FormatGeneral(reader_.ReadF64(), kFormerCurrentDigits);
    } else {
      state.current = reader_.ReadString();
    }
    // Versions 5 to 8 have sigma only as this number, and the text is derived from it below.
    // Before version 5 it is 0, and from version 9 on the formula text is stored as well.
    state.sigmaValue = version_ >= 5 ? reader_.ReadF64() : 0.0;
    state.index = reader_.ReadI32();
    state.reserved1 = reader_.ReadI32();
    state.x = DiagramPosition(reader_.ReadF64());
    state.y = DiagramPosition(reader_.ReadF64());
    if (version_ >= 9) {
      state.sigma = reader_.ReadString();
      state.reserved2 = reader_.ReadI32();
    } else {
      state.sigma = FormatGeneral(state.sigmaValue, kFormerCurrentDigits);
      state.reserved2 = 0;
    }
    // Files before version 14 have no formula for the initial probability, so each state gets the
    // constant 1.
    state.initialProbability = version_ >= 14 ? reader_.ReadString() : std::string("1");
    // The fields above are read without single checks, which relies on ok() staying false after a
    // failed read. It is tested first so that texts from a failed read are not parsed.
    return reader_.ok() && Parses(state.current) && Parses(state.sigma) && Parses(state.initialProbability);
  }

  bool ReadStates(ModelFileContent& content) {
    // Replaces the states taken from the model, so none of them survives next to those of the
    // file.
    content.states.assign(static_cast<std::size_t>(stateCount_), {});
    for (ModelFileContent::StateRecord& state : content.states)
      if (!ReadState(state)) return Fail("error reading state");
    return true;
  }

  bool ReadTransitions(ModelFileContent& content) {
    content.transitions.clear();
    for (int from = 0; from < stateCount_; ++from) {
      for (int to = 0; to < stateCount_; ++to) {
        // Any value other than 0 counts as present, although the writer uses only 0 and 1.
        const int present = reader_.ReadI32();
        if (!reader_.ok()) return Fail("error reading state exists");
        if (present == 0) continue;
        // The braces matter: a braced list is evaluated from left to right, so the text is read
        // before the fast switch. Function arguments would not guarantee that order. Files before
        // version 6 have no active switch, and their transitions count as active.
        ModelFileContent::TransitionRecord transition{from, to, reader_.ReadString(), reader_.ReadI32() != 0, true};
        if (version_ >= 6) transition.active = reader_.ReadI32() != 0;
        if (!reader_.ok() || !Parses(transition.text)) return Fail("error reading rate");
        // A transition of a state to itself has no place in the model; its record is passed over.
        if (from != to) content.transitions.push_back(std::move(transition));
      }
    }
    return true;
  }

  // A count and that many formula texts. A text that does not parse ends the list with message; the texts
  // after it are passed over, so that the fields behind the list are read where they are.
  bool ReadFormulaList(std::vector<std::string>& list, int limit, const char* entryMessage, const char* countMessage) {
    const std::int32_t count = reader_.ReadI32();
    if (!reader_.ok()) return Fail(entryMessage);
    list.clear();
    // A bad count costs only the list, not the load: it stays empty and the texts are skipped.
    // With a limit of 100, a count of 150 skips 150 texts, while a negative count skips none.
    if (count < 0 || count > limit) {
      Message(countMessage);
      return SkipTexts(count);
    }
    for (std::int32_t k = 0; k < count; ++k) {
      std::string text = reader_.ReadString();
      if (!reader_.ok()) return Fail(entryMessage);
      if (!Parses(text)) {
        Message(entryMessage);
        // The texts before the bad one are kept. With 10 texts and a failure at k = 3, the list
        // holds 3 and the 6 remaining ones are skipped.
        return SkipTexts(count - k - 1);
      }
      list.push_back(std::move(text));
    }
    return true;
  }

  // Stops at the first failed read, so a huge count in a damaged file does not keep the loop
  // running.
  bool SkipTexts(std::int64_t count) {
    for (std::int64_t k = 0; k < count && reader_.ok(); ++k) reader_.ReadString();
    return reader_.ok();
  }

  bool ReadVariables(ModelFileContent& content) {
    // The record starts with the model's variables, so they are emptied explicitly for versions
    // that store none.
    if (version_ < 3) {
      content.variables.clear();
      return true;
    }
    return ReadFormulaList(content.variables, Model::kMaxVariables, "Error loading a variable",
                           "Error: bad # of variables, will ignore them");
  }

  bool ReadFunctions(ModelFileContent& content) {
    if (version_ < 7) return true;
    return ReadFormulaList(content.functions, Model::kMaxFunctions, "Error loading a function",
                           "Error: bad # of functions, will ignore them");
  }

  // The text and the first switch exist from version 8, the automatic switch from 10 and the
  // channel current switch from 11. Each early return leaves the later switches as they were in
  // the record. An empty text passes without parsing because it selects automatic mode.
  bool ReadCurrentFunction(ModelFileContent& content) {
    if (version_ < 8) return true;
    content.currentFunction = reader_.ReadString();
    // The model holds a current function only as automatic mode or as a formula that parses.
    if (!reader_.ok() || (!Model::SelectsAutomaticCurrent(content.currentFunction) && !Parses(content.currentFunction)))
      return Fail("Error loading CurrentFunctionString");
    if (!ReadSwitch(content.calculateCurrentFunction)) return Fail("could not read boolean calculte current function");
    if (version_ < 10) return true;
    if (!ReadSwitch(content.automaticCurrent)) return Fail("Error loading Automatic Current Func");
    if (version_ < 11) return true;
    if (!ReadSwitch(content.useChannelCurrent)) return Fail("Error loading UseChannelCurrent");
    return true;
  }

  bool ReadReserve(ModelFileContent& content) {
    if (version_ < 12) return true;
    ModelFileReserve& reserve = content.reserve;
    reserve.value1 = reader_.ReadF64();
    reserve.value2 = reader_.ReadF64();
    // Reads as many records, integers and values as the arrays in ModelFileReserve hold, the same
    // bounds the writer uses. Resizing one of them would shift every field behind it.
    for (ModelFileReserve::Record& record : reserve.records) {
      for (int& value : record.integers) value = reader_.ReadI32();
      for (double& value : record.values) value = reader_.ReadF64();
      record.text = reader_.ReadString();
    }
    reserve.count = reader_.ReadI32();
    return reader_.ok();
  }

  bool ReadInitialProbabilities(ModelFileContent& content) {
    if (version_ < 13) return true;
    for (std::size_t k = 0; k < content.initialProbabilityValues.size(); ++k) {
      content.initialProbabilityValues[k] = reader_.ReadF64();
      content.initialProbabilityFitFlags[k] = reader_.ReadI32();
    }
    return reader_.ok();
  }

  BinaryReader reader_;
  Model& model_;
  FunctionParser parser_;
  int version_ = 1;
  int stateCount_ = 0;
};

}  // namespace

// Write errors are not checked one by one; the writer's state after the last field decides the
// result.
bool WriteModelFile(const Model& model, std::FILE* stream) {
  BinaryWriter writer(stream);
  WriteContent(writer, ModelFileContent::From(model));
  return writer.ok();
}

// A failed read returns before ApplyTo, so the model keeps its former content. The reader itself
// uses the model only for its host and to see whether messages are held back.
bool ReadModelFile(Model& model, std::FILE* stream) {
  ModelFileContent content = ModelFileContent::From(model);
  ModelFileReader reader(stream, model);
  if (!reader.Read(content)) return false;
  content.ApplyTo(model);
  return true;
}

bool SaveModelFile(const Model& model, const std::string& path, std::string& error) {
  AtomicFileWriter file(path);
  // The order is essential: Commit is reached only when the file is open and all content was
  // written. The error text is set on failure only; on success the caller's string is untouched.
  if (!file.IsOpen() || !WriteModelFile(model, file.Stream()) || !file.Commit()) {
    error = file.ErrorText();
    return false;
  }
  return true;
}

bool LoadModelFile(Model& model, const std::string& path) {
  // Binary mode is needed because text mode on Windows would translate bytes that look like line
  // ends.
  FileHandle stream(std::fopen(path.c_str(), "rb"));
  return stream != nullptr && ReadModelFile(model, stream.get());
}
