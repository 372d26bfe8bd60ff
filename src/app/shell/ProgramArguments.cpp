/*
 * Sorts the arguments in one pass into the program's own options, the toolkit's options and at
 * most one data file. Help, version and the first error end the pass at once, so what stands
 * earlier decides: "--help --bogus" prints help, "--bogus --help" is refused. Toolkit options are
 * checked against two tables but not stored in the result.
 */
#include "app/shell/ProgramArguments.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// The options Qt's application objects and the X11 platform take, each followed by a value.
constexpr std::array<std::string_view, 15> kToolkitOptionsWithValue = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "name",          "title",   "icon"};
// The toolkit's options without a value.
constexpr std::array<std::string_view, 6> kToolkitFlags = {"reverse", "widgetcount", "nograb",
                                                           "dograb",  "sync",        "testability"};

bool Contains(const auto& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// "-style", "--style" and "-style=fusion" all name "style"; value says whether "=" brought one.
std::string_view ToolkitOptionName(std::string_view option, bool& value) {
  // Parse hands over only arguments that begin with "-" and have at least two characters, so there
  // is always a dash to remove.
  option.remove_prefix(option.starts_with("--") ? 2 : 1);
  const std::size_t equals = option.find('=');
  value = equals != std::string_view::npos;
  // Without "=" the position is npos and substr takes the whole rest. The view points into the
  // caller's text, which must outlive it.
  return option.substr(0, equals);
}

// Starts from a fresh result, so a data file read earlier is dropped: "a.dat --help" gives Help
// with no file.
ProgramArguments Only(ProgramArguments::Action action, std::string error = {}) {
  ProgramArguments only;
  only.action = action;
  only.error = std::move(error);
  return only;
}

ProgramArguments Refused(std::string error) { return Only(ProgramArguments::Action::UsageError, std::move(error)); }

}  // namespace

ProgramArguments ProgramArguments::Parse(const std::vector<std::string>& arguments) {
  ProgramArguments parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is too short to be an option and is taken as the data file's name.
    const bool option = !optionsEnded && argument.size() > 1 && argument[0] == '-';
    if (!option) {
      if (!parsed.dataFile.empty()) return Refused("only one data file can be opened, not also \"" + argument + "\"");
      parsed.dataFile = argument;
      continue;
    }
    if (argument == "--") {
      // From here on every argument counts as a file name, so "-- -x.dat" opens "-x.dat".
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      return Only(Action::Help);
    } else if (argument == "-v" || argument == "--version") {
      return Only(Action::Version);
    } else {
      bool hasValue = false;
      const std::string_view name = ToolkitOptionName(argument, hasValue);
      if (Contains(kToolkitOptionsWithValue, name)) {
        // The index moves on only when no "=" brought the value, so that the value is not taken
        // for the data file. In "-style fusion a.dat" it goes from 0 to 1, and the loop continues
        // with "a.dat" at 2. A lone "-style" moves it to 1, the number of arguments, and is
        // refused.
        if (!hasValue && ++i >= arguments.size()) return Refused("option " + argument + " needs a value");
      } else if (!Contains(kToolkitFlags, name) || hasValue) {
        // Also reached by a toolkit flag that was given a value, such as "-reverse=1".
        return Refused("unknown option " + argument);
      }
    }
  }
  return parsed;
}

std::string ProgramArguments::Usage() {
  return "usage: quarbel [OPTION]... [FILE.dat]\n"
         "Records patch-clamp experiments on an AD/DA interface or the simulated cell, shows and analyses\n"
         "them; FILE.dat is a data file opened at start.\n"
         "\n"
         "  -h, --help       print this help and exit\n"
         "  -v, --version    print the version and exit\n"
         "  --               what follows is the data file, even if it begins with \"-\"\n"
         "\n"
         "Qt's options are passed on to it: -platform NAME, -style NAME, -stylesheet FILE, -reverse,\n"
         "-qwindowgeometry WxH+X+Y, -display DISPLAY and the others Qt documents.\n"
         "The headless companion program is quarbel-tool (quarbel-tool --help).\n";
}

std::string ProgramArguments::VersionLine(const std::string& version) { return "quarbel " + version + "\n"; }
