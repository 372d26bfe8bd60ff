#include "model/FunctionParser.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "base/HostPort.h"
#include "base/NumberFormat.h"
#include "model/TextScan.h"

namespace {

using Kind = ExpressionNode::Kind;

double Negate(double x) { return -x; }
// 1 at x = 0 and also for NaN, because only x < 0 gives 0.
double Step(double x) { return x < 0.0 ? 0.0 : 1.0; }
double Exp(double x) { return std::exp(x); }
double Exp10(double x) { return std::pow(10.0, x); }
double Sin(double x) { return std::sin(x); }
// The sine of pi/2 - x, which can differ from std::cos in the last bits; at x equal to the
// constant it is exactly 0.
double Cos(double x) { return std::sin(1.570796326794897 - x); }
double Inv(double x) { return 1.0 / x; }
double Sqrt(double x) { return std::sqrt(x); }
double Log(double x) { return std::log(x); }
double Log10(double x) { return std::log10(x); }
double Fabs(double x) { return std::fabs(x); }

double Power(double a, double b) { return std::pow(a, b); }
double Divide(double a, double b) { return a / b; }
double Multiply(double a, double b) { return a * b; }
double Subtract(double a, double b) { return a - b; }
double Add(double a, double b) { return a + b; }

struct BuiltIn {
  const char* name;
  ExpressionNode::UnaryFunction function;
};
// Names are in upper case because Normalise has already converted the text. None begins with T, X,
// V, A, W, P or R, which ParseOperand takes as something else before it looks for a call.
constexpr BuiltIn kBuiltIns[] = {{"STEP", Step}, {"EXP", Exp},   {"EXP10", Exp10}, {"SIN", Sin},     {"COS", Cos},
                                 {"INV", Inv},   {"SQRT", Sqrt}, {"LOG", Log},     {"LOG10", Log10}, {"FABS", Fabs}};

// Precedence code of a binary operator (smaller binds first), or -1 for any other character.
int Precedence(char c) {
  switch (c) {
    case '^':
      return 0;
    case '/':
      return 1;
    case '*':
      return 2;
    case '-':
      return 3;
    case '+':
      return 4;
    default:
      return -1;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An apostrophe starts a remark that runs to the end of the text. Spaces go and ASCII letters
// become upper case, so "2 * exp(-v) 'decay" turns into "2*EXP(-V)".
std::string Normalise(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (c == '\'') break;
    if (c == ' ') continue;
    result.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return result;
}

// Position of the ')' matching the '(' at open, or npos.
std::size_t MatchingParenthesis(std::string_view text, std::size_t open) {
  int depth = 1;
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')') {
      if (--depth == 0) return i;
    }
  }
  return std::string_view::npos;
}

ExpressionTree MakeNode(Kind kind) {
  auto node = std::make_unique<ExpressionNode>();
  node->kind = kind;
  return node;
}

// Rewrites every marker reference (w[ or p[, either case) whose new index `decide` gives; nullopt from
// decide refuses the whole rewrite. Unchanged references keep their original text.
template <typename Decide>
bool Renumber(std::string& text, char marker, Decide decide) {
  // The marker has to be given in lower case, since the upper-case form is derived from it.
  const char lower = marker;
  const char upper = static_cast<char>(marker - 'a' + 'A');
  std::string result;
  std::size_t pos = 0;
  bool changed = false;
  // The shortest reference, such as w[0], has four characters, so a shorter remainder cannot hold
  // one.
  while (text.size() > pos + 3) {
    std::size_t found = std::string::npos;
    for (std::size_t i = pos; i + 1 < text.size(); ++i) {
      if ((text[i] == lower || text[i] == upper) && text[i + 1] == '[') {
        found = i;
        break;
      }
    }
    if (found == std::string::npos) break;
    const std::size_t numberStart = found + 2;
    const std::size_t close = text.find(']', numberStart);
    if (close == std::string::npos) break;
    const int index = ReadLeadingInteger(std::string_view(text).substr(numberStart, close - numberStart));
    const std::optional<int> newIndex = decide(index);
    // The text has not been touched yet, so a refusal leaves it as it was even after earlier
    // references were renumbered in `result`.
    if (!newIndex) return false;
    result.append(text, pos, numberStart - pos);
    if (*newIndex == index) {
      result.append(text, numberStart, close - numberStart);
    } else {
      result += std::to_string(*newIndex);
      changed = true;
    }
    // The copy resumes at the ']', which goes out with the next piece. Taking 2 out of "w[3]+w[1]"
    // builds "w[2", then "]+w[1", and the tail adds the last "]".
    pos = close;
  }
  if (changed) {
    result.append(text, pos, std::string::npos);
    text = std::move(result);
  }
  return true;
}

}  // namespace

// Returns an empty operand so that a caller can fail and return in one statement. Without a
// message, lastMessage_ keeps what it held.
FunctionParser::Operand FunctionParser::Fail(const char* message) {
  error_ = true;
  if (message) lastMessage_ = message;
  return {};
}

// The alert appears at most once per Parse, which resets the flag.
FunctionParser::Operand FunctionParser::TooComplicated() {
  error_ = true;
  if (!tooComplicatedShown_) {
    tooComplicatedShown_ = true;
    host_.Alert("EXPRESSION TOO COMPLICATED");
  }
  return {};
}

ExpressionTree FunctionParser::Parse(std::string_view text) {
  error_ = false;
  tooComplicatedShown_ = false;
  nesting_ = 0;
  // The normalised string is a temporary that lives until the end of this statement. The parsing
  // methods work on views into it, and the tree keeps none of them.
  Operand result = ParseExpression(Normalise(text));
  if (error_) return nullptr;
  // Empty text ends here too, with a null node and no error set.
  return std::move(result.node);
}

FunctionParser::Operand FunctionParser::ParseExpression(std::string_view text) {
  // Empty text is no error at this level; callers see the missing node and decide for themselves.
  if (text.empty()) return {};
  if (nesting_ >= kMaxNesting) return TooComplicated();
  ++nesting_;
  // Restores the nesting count on each way out, the failing ones included.
  struct Leave {
    int& nesting;
    ~Leave() { --nesting; }
  } leave{nesting_};

  std::vector<Operand> operands;
  std::vector<char> operators;
  std::string_view rest = text;
  while (true) {
    // ParseOperand removes what it has read from the front of `rest`, so the next character must
    // be an operator. "2(3)" therefore fails.
    Operand operand = ParseOperand(rest);
    if (error_) return {};
    if (!operand.node) break;
    operands.push_back(std::move(operand));
    const bool more = !rest.empty();
    if (more) {
      if (Precedence(rest[0]) < 0) return Fail();
      operators.push_back(rest[0]);
      rest.remove_prefix(1);
    }
    if (static_cast<int>(operands.size()) > kMaxOperands) return TooComplicated();
    if (!more) break;
  }
  if (operands.empty()) return Fail();
  operators.resize(operands.size() - 1);  // a trailing operator with nothing after it is dropped

  // Reduces the operator that binds first until one operand is left. In 2+3*4^2 this gives 4^2 =
  // 16, then 3*16 = 48, then 50. As '/' binds before '*', 8*6/3 is 8*(6/3).
  while (operands.size() > 1) {
    std::size_t best = 0;
    // The strict comparison keeps the leftmost of equal operators, so 8-3-2 is (8-3)-2 = 3.
    for (std::size_t i = 1; i < operators.size(); ++i)
      if (Precedence(operators[i]) < Precedence(operators[best])) best = i;
    ExpressionTree node = MakeNode(Kind::BinaryOp);
    node->binary = FunctionParser::OperatorFunction(operators[best]);
    // A leaf has height 1. The bound limits how deep the recursive functions over the tree go,
    // such as Walk, Check and CloneTree, and the destruction of the nodes.
    const int height = std::max(operands[best].height, operands[best + 1].height) + 1;
    if (height > kMaxTreeHeight) return TooComplicated();
    node->left = std::move(operands[best].node);
    node->right = std::move(operands[best + 1].node);
    // The combined node takes the left operand's place, and its right neighbour and the operator
    // are removed, so there is always one operand more than there are operators.
    operands[best] = {std::move(node), height};
    operands.erase(operands.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    operators.erase(operators.begin() + static_cast<std::ptrdiff_t>(best));
  }
  return std::move(operands.front());
}

// Reads one operand from the front of `rest` and removes it. After a failure `rest` may be partly
// consumed, which does not matter because the whole parse is given up.
FunctionParser::Operand FunctionParser::ParseOperand(std::string_view& rest) {
  if (rest.empty()) return {};
  const char c = rest[0];
  switch (c) {
    case ']':
      return Fail();
    case 'T':
    case 'X':
    case 'V':
      rest.remove_prefix(1);
      return {MakeNode(Kind::Argument), 1};
    case 'C':
      // Only COS makes a C the start of a name; any other C is the free variable. The size is
      // tested first so that rest[1] exists.
      if (rest.size() == 1 || rest[1] != 'O') {
        rest.remove_prefix(1);
        return {MakeNode(Kind::Argument), 1};
      }
      return ParseCall(rest);
    case '(': {
      const std::size_t close = MatchingParenthesis(rest, 0);
      if (close == std::string_view::npos) return Fail();
      const std::string_view inner = rest.substr(1, close - 1);
      rest.remove_prefix(close + 1);
      return ParseExpression(inner);
    }
    case '-': {
      if (rest.size() == 1) return Fail();
      // A minus before a digit or point belongs to the number, and otherwise it applies to the
      // next operand alone. Either way it binds tighter than '^': -2^2 is 4, and -X^2 at X = 3 is
      // 9.
      if (IsDigit(rest[1]) || rest[1] == '.') return ParseLiteral(rest);
      // A run of minus signs recurses here without passing through ParseExpression, so it has to
      // be counted against the nesting bound separately.
      if (nesting_ >= kMaxNesting) return TooComplicated();
      rest.remove_prefix(1);
      ++nesting_;
      Operand operand = ParseOperand(rest);
      --nesting_;
      if (error_) return {};
      if (!operand.node) return Fail();
      if (operand.height + 1 > kMaxTreeHeight) return TooComplicated();
      ExpressionTree node = MakeNode(Kind::UnaryCall);
      node->unary = Negate;
      node->left = std::move(operand.node);
      return {std::move(node), operand.height + 1};
    }
    case 'A':
      return ParseIndexed(rest, Kind::ParameterRef, "not [ after A");
    case 'W':
      return ParseIndexed(rest, Kind::VariableRef, "not [ after W");
    case 'P':
      return ParseIndexed(rest, Kind::ProbabilityRef, "not [ after P");
    case 'R':
      return ParseRateRef(rest);
    default:
      if (IsDigit(c) || c == '.') return ParseLiteral(rest);
      return ParseCall(rest);
  }
}

FunctionParser::Operand FunctionParser::ParseLiteral(std::string_view& rest) {
  // The caller has already checked the first character, which may be a digit, a point or a minus.
  std::size_t end = 1;
  bool exponent = false;
  while (end < rest.size()) {
    const char c = rest[end];
    if (IsDigit(c) || c == '.') {
      ++end;
    } else if (c == 'E' && !exponent && end + 1 < rest.size() && IsDigit(rest[end + 1])) {
      exponent = true;
      end += 2;
    } else if (c == 'E' && !exponent && end + 2 < rest.size() && rest[end + 1] == '-' && IsDigit(rest[end + 2])) {
      exponent = true;
      end += 3;
    } else {
      break;
    }
  }
  ExpressionTree node = MakeNode(Kind::Constant);
  node->value = ParseDecimal(std::string(rest.substr(0, end)));
  rest.remove_prefix(end);
  return {std::move(node), 1};
}

FunctionParser::Operand FunctionParser::ParseIndexed(std::string_view& rest, Kind kind, const char* noBracketMessage) {
  if (rest.size() < 2) return Fail();
  if (rest[1] != '[') return Fail(noBracketMessage);
  const std::size_t close = rest.find(']');
  if (close == std::string_view::npos) return Fail("not found ]");
  ExpressionTree node = MakeNode(kind);
  // The index lies between the brackets: in W[12] the ']' is at 4, so two characters are read from
  // position 2.
  node->index1 = ReadLeadingInteger(rest.substr(2, close - 2));
  rest.remove_prefix(close + 1);
  return {std::move(node), 1};
}

FunctionParser::Operand FunctionParser::ParseRateRef(std::string_view& rest) {
  // R[0][1], the shortest form, has seven characters.
  if (rest.size() < 7) return Fail();
  if (rest[1] != '[') return Fail("not [ after R");
  const std::size_t close1 = rest.find(']');
  if (close1 == std::string_view::npos) return Fail("not found ]");
  if (close1 + 1 >= rest.size() || rest[close1 + 1] != '[') return Fail("not [ after R[.]");
  const std::size_t close2 = rest.find(']', close1 + 2);
  if (close2 == std::string_view::npos) return Fail("not found ]");
  ExpressionTree node = MakeNode(Kind::RateRef);
  node->index1 = ReadLeadingInteger(rest.substr(2, close1 - 2));
  // For R[3][12] the brackets close at 3 and 7, so the second index starts at 5 and is 7 - 3 - 2 =
  // 2 characters long.
  node->index2 = ReadLeadingInteger(rest.substr(close1 + 2, close2 - close1 - 2));
  rest.remove_prefix(close2 + 1);
  return {std::move(node), 1};
}

// Handles the built-in functions and FUNC[k](...). The name is all the text before the first '(',
// so a stray character in front of a function makes the name unknown and the parse fail.
FunctionParser::Operand FunctionParser::ParseCall(std::string_view& rest) {
  const std::size_t open = rest.find('(');
  if (open == std::string_view::npos) return Fail();
  const std::size_t close = MatchingParenthesis(rest, open);
  if (close == std::string_view::npos || close == open + 1) return Fail();
  const std::string_view name = rest.substr(0, open);
  Operand argument = ParseExpression(rest.substr(open + 1, close - open - 1));
  if (error_) return {};
  if (!argument.node) return Fail();
  if (argument.height + 1 > kMaxTreeHeight) return TooComplicated();

  ExpressionTree node;
  const std::size_t bracket = name.find(']');
  // FUNC[0] has seven characters. As the first five contain no ']', the bracket is at 5 or later
  // and the length bracket - 5 cannot go below zero.
  if (name.size() >= 7 && name.substr(0, 5) == "FUNC[" && bracket != std::string_view::npos) {
    node = MakeNode(Kind::FunctionCall);
    node->index1 = ReadLeadingInteger(name.substr(5, bracket - 5));
  } else {
    const ExpressionNode::UnaryFunction function = BuiltInFunction(name);
    if (!function) return Fail("bad unary func");
    node = MakeNode(Kind::UnaryCall);
    node->unary = function;
  }
  node->left = std::move(argument.node);
  rest.remove_prefix(close + 1);
  return {std::move(node), argument.height + 1};
}

// The pointers also identify the operators: FormulaProgram::Emit compares a node's `binary` with
// them to choose its handlers, so each symbol must keep returning one fixed function.
ExpressionNode::BinaryFunction FunctionParser::OperatorFunction(char symbol) {
  switch (symbol) {
    case '^':
      return Power;
    case '/':
      return Divide;
    case '*':
      return Multiply;
    case '-':
      return Subtract;
    case '+':
      return Add;
    default:
      return nullptr;
  }
}

ExpressionNode::UnaryFunction FunctionParser::NegationFunction() { return Negate; }

ExpressionNode::UnaryFunction FunctionParser::BuiltInFunction(std::string_view name) {
  // The whole name has to match, so EXP and EXP10 do not get in each other's way whatever their
  // order.
  for (const BuiltIn& builtIn : kBuiltIns)
    if (name == builtIn.name) return builtIn.function;
  return nullptr;
}

// For use when variable k is taken out: higher indexes move down by one. False, with the text
// unchanged, when the text refers to variable k itself.
bool FunctionParser::RemoveVariableIndex(std::string& text, int k) {
  return Renumber(text, 'w', [k](int index) -> std::optional<int> {
    if (index == k) return std::nullopt;
    return index > k ? index - 1 : index;
  });
}

void FunctionParser::InsertVariableIndex(std::string& text, int k) {
  // A reference at the largest index (any longer number reads as that) names no variable, moved or not.
  Renumber(text, 'w', [k](int index) -> std::optional<int> {
    return index >= k && index < std::numeric_limits<int>::max() ? index + 1 : index;
  });
}

// Indexes from k up move down by one, including k itself, so with k = 2 both p[2] and p[1] end as
// p[1]. Only an index that would fall below 0 refuses the change.
bool FunctionParser::RemoveStateIndex(std::string& text, int k) {
  return Renumber(text, 'p', [k](int index) -> std::optional<int> {
    if (index < k) return index;
    if (index - 1 < 0) return std::nullopt;
    return index - 1;
  });
}

// Uses Renumber as a scanner: the callback returns each index unchanged and only notes a match.
// The copy is there because Renumber takes a modifiable string.
bool FunctionParser::RefersToState(std::string_view text, int k) {
  std::string copy(text);
  bool found = false;
  Renumber(copy, 'p', [&found, k](int index) -> std::optional<int> {
    if (index == k) found = true;
    return index;
  });
  return found;
}
