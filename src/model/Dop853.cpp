/*
 * Advances a system of differential equations by one trial step of an explicit twelve-stage
 * Runge-Kutta method and rates the error of that step. For a general system PrepareStage builds
 * the argument of each stage and FinishStep combines the finished stages; for a constant matrix
 * IntegrateLinear replaces the stages by matrices built once per step size and kept for reuse.
 * Both ways leave the new values in yNew_ and meet in ErrorNorm, whose result the scale functions
 * turn into a factor for the step size. The work vectors are shared by both ways, and SetDimension
 * must size them first.
 */
#include "model/Dop853.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/DoubleLanes.h"

namespace {

// Nodes, stage weights, solution weights and error weights of DOP853 (stages 1 ... 12).
constexpr double c2 = 0.526001519587677318785587544488e-01;
constexpr double c3 = 0.789002279381515978178381316732e-01;
constexpr double c4 = 0.118350341907227396726757197510e+00;
constexpr double c5 = 0.281649658092772603273242802490e+00;
constexpr double c6 = 0.333333333333333333333333333333e+00;
// The nodes do not rise steadily: this one lies before c6, so the stage times go back from h/3 to
// h/4 within a step.
constexpr double c7 = 0.25e+00;
constexpr double c8 = 0.307692307692307692307692307692e+00;
constexpr double c9 = 0.651282051282051282051282051282e+00;
constexpr double c10 = 0.6e+00;
constexpr double c11 = 0.857142857142857142857142857142e+00;

// Weights 2 to 5 are zero and left out. The others sum to 1, so a constant derivative is
// integrated exactly.
constexpr double b1 = 5.42937341165687622380535766363e-2;
constexpr double b6 = 4.45031289275240888144113950566e0;
constexpr double b7 = 1.89151789931450038304281599044e0;
constexpr double b8 = -5.8012039600105847814672114227e0;
constexpr double b9 = 3.1116436695781989440891606237e-1;
constexpr double b10 = -1.52160949662516078556178806805e-1;
constexpr double b11 = 2.01365400804030348374776537501e-1;
constexpr double b12 = 4.47106157277725905176885569043e-2;

// These three also sum to 1. They form a cheaper solution from stages 1, 9 and 12, which is
// subtracted from the full one to estimate the error.
constexpr double bhh1 = 0.244094488188976377952755905512e+00;
constexpr double bhh2 = 0.733846688281611857341361741547e+00;
constexpr double bhh3 = 0.220588235294117647058823529412e-01;

// These weights sum to 0, as a direct error estimate must: equal derivatives in all stages give no
// error.
constexpr double er1 = 0.1312004499419488073250102996e-01;
constexpr double er6 = -0.1225156446376204440720569753e+01;
constexpr double er7 = -0.4957589496572501915214079952e+00;
constexpr double er8 = 0.1664377182454986536961530415e+01;
constexpr double er9 = -0.3503288487499736816886487290e+00;
constexpr double er10 = 0.3341791187130174790297318841e+00;
constexpr double er11 = 0.8192320648511571246570742613e-01;
constexpr double er12 = -0.2235530786388629525884427845e-01;

// The first digits name the stage being built and the last ones the stage it reads: a111 is row
// 11, column 1, while a1110 is row 11, column 10. Each row sums to the node of its stage, for
// example a31 + a32 = 0.0197 + 0.0592 = 0.0789 = c3. Coefficients that are zero have no constant.
constexpr double a21 = 5.26001519587677318785587544488e-2;
constexpr double a31 = 1.97250569845378994544595329183e-2;
constexpr double a32 = 5.91751709536136983633785987549e-2;
constexpr double a41 = 2.95875854768068491816892993775e-2;
constexpr double a43 = 8.87627564304205475450678981324e-2;
constexpr double a51 = 2.41365134159266685502369798665e-1;
constexpr double a53 = -8.84549479328286085344864962717e-1;
constexpr double a54 = 9.24834003261792003115737966543e-1;
constexpr double a61 = 3.7037037037037037037037037037e-2;
constexpr double a64 = 1.70828608729473871279604482173e-1;
constexpr double a65 = 1.25467687566822425016691814123e-1;
constexpr double a71 = 3.7109375e-2;
constexpr double a74 = 1.70252211019544039314978060272e-1;
constexpr double a75 = 6.02165389804559606850219397283e-2;
constexpr double a76 = -1.7578125e-2;
constexpr double a81 = 3.70920001185047927108779319836e-2;
constexpr double a84 = 1.70383925712239993810214054705e-1;
constexpr double a85 = 1.07262030446373284651809199168e-1;
constexpr double a86 = -1.53194377486244017527936158236e-2;
constexpr double a87 = 8.27378916381402288758473766002e-3;
constexpr double a91 = 6.24110958716075717114429577812e-1;
constexpr double a94 = -3.36089262944694129406857109825e0;
constexpr double a95 = -8.68219346841726006818189891453e-1;
constexpr double a96 = 2.75920996994467083049415600797e1;
constexpr double a97 = 2.01540675504778934086186788979e1;
constexpr double a98 = -4.34898841810699588477366255144e1;
constexpr double a101 = 4.77662536438264365890433908527e-1;
constexpr double a104 = -2.48811461997166764192642586468e0;
constexpr double a105 = -5.90290826836842996371446475743e-1;
constexpr double a106 = 2.12300514481811942347288949897e1;
constexpr double a107 = 1.52792336328824235832596922938e1;
constexpr double a108 = -3.32882109689848629194453265587e1;
constexpr double a109 = -2.03312017085086261358222928593e-2;
constexpr double a111 = -9.3714243008598732571704021658e-1;
constexpr double a114 = 5.18637242884406370830023853209e0;
constexpr double a115 = 1.09143734899672957818500254654e0;
constexpr double a116 = -8.14978701074692612513997267357e0;
constexpr double a117 = -1.85200656599969598641566180701e1;
constexpr double a118 = 2.27394870993505042818970056734e1;
constexpr double a119 = 2.49360555267965238987089396762e0;
constexpr double a1110 = -3.0467644718982195003823669022e0;
constexpr double a121 = 2.27331014751653820792359768449e0;
constexpr double a124 = -1.05344954667372501984066689879e1;
constexpr double a125 = -2.00087205822486249909675718444e0;
constexpr double a126 = -1.79589318631187989172765950534e1;
constexpr double a127 = 2.79488845294199600508499808837e1;
constexpr double a128 = -2.85899827713502369474065508674e0;
constexpr double a129 = -8.87285693353062954433549289258e0;
constexpr double a1210 = 1.23605671757943030647266201528e1;
constexpr double a1211 = 6.43392746015763530355970484046e-1;

// Keeps a proposed step a tenth below what the error estimate would allow, so that fewer steps are
// rejected.
constexpr double kSafety = 0.9;

}  // namespace

// Indexed from 0 like the stages, so entry 0 is the start of the step and entry 11 its end.
const double Dop853::kNodes[12] = {0.0, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, 1.0};

using double_lanes::Lanes;
using double_lanes::Load;
using double_lanes::Store;

void Dop853::SetDimension(int dimension) {
  // Load and Store move kLanes doubles at a time, and the loops advance by as many; a type with
  // padding would break both.
  static_assert(sizeof(Lanes) == kLanes * sizeof(double));
  if (dimension < 0) dimension = 0;
  // Stands before the early return, so the flag is cleared even when the dimension stays the same.
  endKnown_ = false;
  if (dimension == dimension_) return;
  dimension_ = dimension;
  // Rounds up to whole lanes so that the vector loops need no remainder loop. With 4 lanes, a
  // dimension of 5 gives (5 + 3) / 4 * 4 = 8.
  width_ = (dimension + kLanes - 1) / kLanes * kLanes;
  const auto n = static_cast<std::size_t>(width_);
  stages_.assign(kStages * n, 0.0);
  y_.assign(n, 0.0);
  yNew_.assign(n, 0.0);
  yStage_.assign(n, 0.0);
  error3_.assign(n, 0.0);
  error5_.assign(n, 0.0);
  // The kept matrices are sized for the old dimension. Emptying the list makes PrepareLinearSteps
  // allocate them anew.
  linearMatrices_.clear();
}

void Dop853::PrepareLinearSteps() {
  if (!linearMatrices_.empty()) return;
  // One column per state, each padded to the full width so that it can be loaded in whole lanes.
  // The copy of the matrix itself is compared byte by byte and stays unpadded.
  const std::size_t columns = static_cast<std::size_t>(width_) * static_cast<std::size_t>(dimension_);
  linearMatrices_.resize(kLinearMatrices);
  for (LinearMatrix& matrix : linearMatrices_) {
    matrix.matrix.assign(static_cast<std::size_t>(dimension_) * dimension_, 0.0);
    matrix.steps.resize(kLinearStepsPerMatrix);
    for (LinearStep& step : matrix.steps) {
      step.solution.assign(columns, 0.0);
      step.error3.assign(columns, 0.0);
      step.error5.assign(columns, 0.0);
    }
  }
}

// Writes y + h * (sum of a * k) into yStage_, the point at which the caller evaluates this stage.
// Stages count from 0, so case 1 builds the second stage from k1. All earlier stages a row reads
// must be filled already. From case 3 on k2 is no longer read, and from case 5 on neither is k3.
void Dop853::PrepareStage(int stage, double h) {
  const int n = width_;
  const double* y = y_.data();
  double* ys = yStage_.data();
  const double* k1 = Stage(0);
  const double* k2 = Stage(1);
  const double* k3 = Stage(2);
  const double* k4 = Stage(3);
  const double* k5 = Stage(4);
  const double* k6 = Stage(5);
  const double* k7 = Stage(6);
  const double* k8 = Stage(7);
  const double* k9 = Stage(8);
  const double* k10 = Stage(9);
  const double* k11 = Stage(10);
  switch (stage) {
    case 1:
      for (int i = 0; i < n; i += kLanes) Store(ys + i, Load(y + i) + h * a21 * Load(k1 + i));
      break;
    case 2:
      for (int i = 0; i < n; i += kLanes) Store(ys + i, Load(y + i) + h * (a31 * Load(k1 + i) + a32 * Load(k2 + i)));
      break;
    case 3:
      for (int i = 0; i < n; i += kLanes) Store(ys + i, Load(y + i) + h * (a41 * Load(k1 + i) + a43 * Load(k3 + i)));
      break;
    case 4:
      for (int i = 0; i < n; i += kLanes)
        Store(ys + i, Load(y + i) + h * (a51 * Load(k1 + i) + a53 * Load(k3 + i) + a54 * Load(k4 + i)));
      break;
    case 5:
      for (int i = 0; i < n; i += kLanes)
        Store(ys + i, Load(y + i) + h * (a61 * Load(k1 + i) + a64 * Load(k4 + i) + a65 * Load(k5 + i)));
      break;
    case 6:
      for (int i = 0; i < n; i += kLanes)
        Store(ys + i,
              Load(y + i) + h * (a71 * Load(k1 + i) + a74 * Load(k4 + i) + a75 * Load(k5 + i) + a76 * Load(k6 + i)));
      break;
    case 7:
      for (int i = 0; i < n; i += kLanes)
        Store(ys + i, Load(y + i) + h * (a81 * Load(k1 + i) + a84 * Load(k4 + i) + a85 * Load(k5 + i) +
                                         a86 * Load(k6 + i) + a87 * Load(k7 + i)));
      break;
    case 8:
      for (int i = 0; i < n; i += kLanes)
        Store(ys + i, Load(y + i) + h * (a91 * Load(k1 + i) + a94 * Load(k4 + i) + a95 * Load(k5 + i) +
                                         a96 * Load(k6 + i) + a97 * Load(k7 + i) + a98 * Load(k8 + i)));
      break;
    case 9:
      for (int i = 0; i < n; i += kLanes)
        Store(ys + i,
              Load(y + i) + h * (a101 * Load(k1 + i) + a104 * Load(k4 + i) + a105 * Load(k5 + i) + a106 * Load(k6 + i) +
                                 a107 * Load(k7 + i) + a108 * Load(k8 + i) + a109 * Load(k9 + i)));
      break;
    case 10:
      for (int i = 0; i < n; i += kLanes)
        Store(ys + i, Load(y + i) + h * (a111 * Load(k1 + i) + a114 * Load(k4 + i) + a115 * Load(k5 + i) +
                                         a116 * Load(k6 + i) + a117 * Load(k7 + i) + a118 * Load(k8 + i) +
                                         a119 * Load(k9 + i) + a1110 * Load(k10 + i)));
      break;
    case 11:
      for (int i = 0; i < n; i += kLanes)
        Store(ys + i, Load(y + i) + h * (a121 * Load(k1 + i) + a124 * Load(k4 + i) + a125 * Load(k5 + i) +
                                         a126 * Load(k6 + i) + a127 * Load(k7 + i) + a128 * Load(k8 + i) +
                                         a129 * Load(k9 + i) + a1210 * Load(k10 + i) + a1211 * Load(k11 + i)));
      break;
    // Stage 0 ends here: its argument is y_ itself, so yStage_ is left as it was.
    default:
      break;
  }
}

// Needs all twelve stages. y_ is only read, so a rejected step can be tried again from the same
// point with another h.
double Dop853::FinishStep(double h, double tolerance) {
  const double* y = y_.data();
  const double* k1 = Stage(0);
  const double* k6 = Stage(5);
  const double* k7 = Stage(6);
  const double* k8 = Stage(7);
  const double* k9 = Stage(8);
  const double* k10 = Stage(9);
  const double* k11 = Stage(10);
  const double* k12 = Stage(11);
  double* yNew = yNew_.data();
  for (int i = 0; i < width_; i += kLanes) {
    // The weighted slope is kept without h, because the third-order error below is a difference of
    // slopes. Both error vectors also leave h out; ErrorNorm multiplies by it once at the end.
    const Lanes sum = b1 * Load(k1 + i) + b6 * Load(k6 + i) + b7 * Load(k7 + i) + b8 * Load(k8 + i) +
                      b9 * Load(k9 + i) + b10 * Load(k10 + i) + b11 * Load(k11 + i) + b12 * Load(k12 + i);
    Store(yNew + i, Load(y + i) + h * sum);
    Store(error3_.data() + i, sum - bhh1 * Load(k1 + i) - bhh2 * Load(k9 + i) - bhh3 * Load(k12 + i));
    Store(error5_.data() + i, er1 * Load(k1 + i) + er6 * Load(k6 + i) + er7 * Load(k7 + i) + er8 * Load(k8 + i) +
                                  er9 * Load(k9 + i) + er10 * Load(k10 + i) + er11 * Load(k11 + i) +
                                  er12 * Load(k12 + i));
  }
  return ErrorNorm(h, tolerance);
}

// Expects y_, yNew_ and both error vectors to be filled, whichever way the step was computed. It
// overwrites the error vectors with scaled squares, so it can run only once per trial step.
double Dop853::ErrorNorm(double h, double tolerance) {
  const double* y = y_.data();
  const double* yNew = yNew_.data();
  for (int i = 0; i < width_; i += kLanes) {
    const Lanes old = Load(y + i);
    const Lanes fresh = Load(yNew + i);
    // Comparison and choice work lane by lane, which gives the absolute value of each component
    // without a branch.
    const Lanes oldMagnitude = old < 0.0 ? -old : old;
    const Lanes freshMagnitude = fresh < 0.0 ? -fresh : fresh;
    // One tolerance serves as absolute and relative limit, and the larger of the old and new
    // magnitudes counts. With 1e-6 and values 3 and 4 the scale is 1e-6 + 4e-6 = 5e-6.
    const Lanes scale = tolerance + tolerance * (oldMagnitude < freshMagnitude ? freshMagnitude : oldMagnitude);
    const Lanes e3 = Load(error3_.data() + i) / scale;
    const Lanes e5 = Load(error5_.data() + i) / scale;
    Store(error3_.data() + i, e3 * e3);
    Store(error5_.data() + i, e5 * e5);
  }
  // Summed in component order.
  double error5 = 0.0;
  double error3 = 0.0;
  // Runs to dimension_, not width_, so the padding never enters the norm.
  for (int i = 0; i < dimension_; ++i) {
    error3 += error3_[static_cast<std::size_t>(i)];
    error5 += error5_[static_cast<std::size_t>(i)];
  }
  double denominator = error5 + 0.01 * error3;
  // When both sums are zero the division below would fail; with 1 in its place the result is 0, a
  // perfect step.
  if (denominator <= 0.0) denominator = 1.0;
  // The fifth-order error dominates, and the third-order one only damps it through the
  // denominator. For one component with a scaled error of 2, no third-order error and h = 0.1: 0.1
  // * 4 * sqrt(1 / 4) = 0.2.
  return std::fabs(h) * error5 * std::sqrt(1.0 / (dimension_ * denominator));
}

// Solves dy/dt = M y for a constant matrix stored row by row. As each stage is then linear in y, a
// whole step of size h is a fixed matrix applied to y, which pays off when the same matrix and
// step sizes come back.
Dop853::Outcome Dop853::IntegrateLinear(const double* matrix, double tStart, double tEnd, double* y, double firstStep,
                                        double tolerance, int retryLimit) {
  const int n = dimension_;
  // Building a step costs twelve matrix products per column, and the kept matrices grow with the
  // square of the dimension. Larger systems therefore evaluate their stages one by one.
  if (n > kMaxLinearDimension) {
    return Integrate(
        [matrix, n](double, const double* values, double* dydt) {
          for (int i = 0; i < n; ++i) {
            double sum = 0.0;
            for (int j = 0; j < n; ++j) sum += matrix[static_cast<std::size_t>(i) * n + j] * values[j];
            dydt[i] = sum;
          }
        },
        tStart, tEnd, y, firstStep, tolerance, retryLimit);
  }
  // Made at the first linear interval of a dimension, kept for the others.
  PrepareLinearSteps();
  endKnown_ = false;
  // The reference stays valid during the run, since only another call of LinearMatrixFor could
  // hand this entry to a different matrix.
  LinearMatrix& steps = LinearMatrixFor(matrix);
  statistics_ = Statistics{};
  std::copy(y, y + n, y_.begin());
  return Run(
      [&](double, double h) {
        // Counts one per trial step, not twelve, so the figure is not comparable with that of the
        // general way.
        ++statistics_.evaluations;
        return LinearTrialStep(LinearStepFor(steps, h), h, tolerance);
      },
      [](double) {}, tStart, tEnd, y, firstStep, retryLimit);
}

// Finds the entry that holds this matrix or gives up the one unused for longest. The matrix is
// copied, so a caller may change its array afterwards; the changed content simply counts as
// another matrix.
Dop853::LinearMatrix& Dop853::LinearMatrixFor(const double* matrix) {
  ++linearUses_;
  const std::size_t bytes = static_cast<std::size_t>(dimension_) * dimension_ * sizeof(double);
  LinearMatrix* oldest = &linearMatrices_.front();
  for (LinearMatrix& candidate : linearMatrices_) {
    // Compares bits, not values: 0.0 and -0.0 count as different, which costs a rebuild but never
    // yields a wrong match.
    if (candidate.filled && std::memcmp(candidate.matrix.data(), matrix, bytes) == 0) {
      candidate.lastUse = linearUses_;
      return candidate;
    }
    if (candidate.lastUse < oldest->lastUse) oldest = &candidate;
  }
  std::memcpy(oldest->matrix.data(), matrix, bytes);
  oldest->filled = true;
  oldest->lastUse = linearUses_;
  // The steps were built from the matrix just replaced and would give results for the wrong
  // system.
  for (LinearStep& step : oldest->steps) step.filled = false;
  return *oldest;
}

// The same search within one matrix, by step size. It shares the use counter with LinearMatrixFor,
// which does no harm because only the order of uses matters.
Dop853::LinearStep& Dop853::LinearStepFor(LinearMatrix& matrix, double h) {
  ++linearUses_;
  LinearStep* oldest = &matrix.steps.front();
  for (LinearStep& step : matrix.steps) {
    // Exact equality is intended: a step built for a slightly different h would not be the step
    // that was asked for.
    if (step.filled && step.h == h) {
      step.lastUse = linearUses_;
      return step;
    }
    if (step.lastUse < oldest->lastUse) oldest = &step;
  }
  BuildLinearStep(matrix.matrix.data(), h, *oldest);
  oldest->h = h;
  oldest->filled = true;
  oldest->lastUse = linearUses_;
  return *oldest;
}

// Runs all stages with each unit vector as y; the results are the columns of the step matrices.
// For the 1 by 1 matrix -1 and h = 0.1 the second stage argument is 1 - 0.1 * 0.0526 = 0.9947, and
// the solution entry comes to about -0.9516, which is (exp(-0.1) - 1) / 0.1.
void Dop853::BuildLinearStep(const double* matrix, double h, LinearStep& step) {
  // The stages of a step from each unit vector, with the coefficients of the stage arithmetic above.
  static constexpr double kA[kStages][kStages - 1] = {
      {},
      {a21},
      {a31, a32},
      {a41, 0, a43},
      {a51, 0, a53, a54},
      {a61, 0, 0, a64, a65},
      {a71, 0, 0, a74, a75, a76},
      {a81, 0, 0, a84, a85, a86, a87},
      {a91, 0, 0, a94, a95, a96, a97, a98},
      {a101, 0, 0, a104, a105, a106, a107, a108, a109},
      {a111, 0, 0, a114, a115, a116, a117, a118, a119, a1110},
      {a121, 0, 0, a124, a125, a126, a127, a128, a129, a1210, a1211},
  };
  static constexpr double kB[kStages] = {b1, 0, 0, 0, 0, b6, b7, b8, b9, b10, b11, b12};
  // The subtraction FinishStep makes at run time is folded into the weights here. A change to one
  // must be made in the other too, or the two ways would rate the same step differently.
  static constexpr double kE3[kStages] = {b1 - bhh1, 0, 0, 0, 0, b6, b7, b8, b9 - bhh2, b10, b11, b12 - bhh3};
  static constexpr double kE5[kStages] = {er1, 0, 0, 0, 0, er6, er7, er8, er9, er10, er11, er12};
  const int n = dimension_;
  const auto multiply = [matrix, n](const double* values, double* product) {
    for (int i = 0; i < n; ++i) {
      double sum = 0.0;
      for (int j = 0; j < n; ++j) sum += matrix[static_cast<std::size_t>(i) * n + j] * values[j];
      product[i] = sum;
    }
  };
  for (int column = 0; column < n; ++column) {
    // yStage_ and the stages serve as scratch space, so their former contents are lost. y_ must
    // stay untouched, as a step is built in the middle of an integration.
    double* argument = yStage_.data();
    std::fill(yStage_.begin(), yStage_.end(), 0.0);
    argument[column] = 1.0;
    multiply(argument, Stage(0));
    for (int stage = 1; stage < kStages; ++stage) {
      for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int j = 0; j < stage; ++j) sum += kA[stage][j] * Stage(j)[i];
        argument[i] = (i == column ? 1.0 : 0.0) + h * sum;
      }
      multiply(argument, Stage(stage));
    }
    // Columns lie one after another, width_ apart: with a width of 8, column 2 starts at element
    // 16. Only the first n rows are written, so the padding keeps the zeros it was allocated with.
    double* solution = step.solution.data() + static_cast<std::size_t>(column) * width_;
    double* error3 = step.error3.data() + static_cast<std::size_t>(column) * width_;
    double* error5 = step.error5.data() + static_cast<std::size_t>(column) * width_;
    for (int i = 0; i < n; ++i) {
      double b = 0.0;
      double e3 = 0.0;
      double e5 = 0.0;
      for (int j = 0; j < kStages; ++j) {
        b += kB[j] * Stage(j)[i];
        e3 += kE3[j] * Stage(j)[i];
        e5 += kE5[j] * Stage(j)[i];
      }
      // Stored without the factor h and without y itself; LinearTrialStep adds both.
      solution[i] = b;
      error3[i] = e3;
      error5[i] = e5;
    }
  }
}

// Does the work of all stages and of FinishStep in three matrix products, then rates the step in
// the same way.
double Dop853::LinearTrialStep(const LinearStep& step, double h, double tolerance) {
  const double* y = y_.data();
  double* yNew = yNew_.data();
  for (int i = 0; i < width_; i += kLanes) {
    Lanes sum = {};
    Lanes e3 = {};
    Lanes e5 = {};
    // Goes through all columns for one block of rows, so the sums stay in registers and are stored
    // once.
    for (int j = 0; j < dimension_; ++j) {
      const std::size_t column = static_cast<std::size_t>(j) * width_ + i;
      sum += Load(step.solution.data() + column) * y[j];
      e3 += Load(step.error3.data() + column) * y[j];
      e5 += Load(step.error5.data() + column) * y[j];
    }
    Store(yNew + i, Load(y + i) + h * sum);
    Store(error3_.data() + i, e3);
    Store(error5_.data() + i, e5);
  }
  return ErrorNorm(h, tolerance);
}

double Dop853::LimitedStepScale(double error) {
  // Far from the limits the power is not needed: 0.9 e^(-1/8) exceeds 6 below e = 2.56e-7 and stays under
  // 0.333 above e = 2837.
  if (error < 2.5e-7) return kMaxScale;
  if (error > 3000.0) return kMinScale;
  // An error of 1 gives 0.9, and 1e-4 gives 0.9 * 3.16 = 2.85. An error that is not a number
  // passes both tests above, gets 0 from StepScale and so ends at kMinScale.
  return std::clamp(StepScale(error), kMinScale, kMaxScale);
}

// The error goes with the eighth power of the step, hence the exponent of -1/8: an error of 256
// gives 0.9 * 0.5 = 0.45. The result has no limits here; an error of 0 gives infinity.
double Dop853::StepScale(double error) {
  const double scale = kSafety * std::pow(error, -0.125);
  // A result that is not a number would slip through later comparisons, so it becomes 0, the
  // strongest reduction.
  return std::isnan(scale) ? 0.0 : scale;
}
