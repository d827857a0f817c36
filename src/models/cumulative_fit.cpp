#include "models/cumulative_fit.h"

#include <algorithm>
#include <cmath>

namespace tembrix {

namespace {

constexpr int kMaxDegree = 5;
constexpr int kMaxParameters = 2 * kMaxDegree + 1;
constexpr double kWantedRSquared = 0.999;
constexpr double kLargestDeviation = 1.0;  // percentage points, at every class
// Running sums of shares written with four decimals miss 100 by rounding.
constexpr float kHundredTolerance = 0.01f;
// Linearised fits below this are not worth refining.
constexpr double kRefineFrom = 0.99;
constexpr int kRefineSteps = 12;
// The drops weigh so much that undamped first steps overshoot far, and the
// few steps would go to finding the damping: a pull back to rising starts
// well damped.
constexpr double kFirstDamping = 1e-3;
constexpr double kFirstRepairDamping = 10;
constexpr int kGridPerUnit = 4;
constexpr double kDropWeight = 1e8;
// Dips deeper than 0.1 percentage point are not worth pulling back.
constexpr double kLargestRepairedDrop = 1e-3;

struct Rational {
    int n = 0, m = 0;
    std::array<double, kMaxDegree + 1> p{}, q{};  // q[0] is 1
};

struct Values {
    double p, q;
};

Values valuesAt(const Rational& r, double t) {
    double p = r.p[static_cast<std::size_t>(r.n)];
    for (int j = r.n - 1; j >= 0; --j) p = p * t + r.p[static_cast<std::size_t>(j)];
    double q = r.q[static_cast<std::size_t>(r.m)];
    for (int j = r.m - 1; j >= 0; --j) q = q * t + r.q[static_cast<std::size_t>(j)];
    return {p, q};
}

// min |A z - b| by Householder QR; A is rows x cols, column-major, and is
// overwritten, as is b. False when A is (nearly) rank deficient.
bool leastSquares(std::vector<double>& a, std::vector<double>& b, int rows, int cols, std::span<double> z) {
    std::array<double, kMaxParameters> diag{};
    double largest = 0;
    for (int j = 0; j < cols; ++j) {
        double* col = a.data() + static_cast<std::ptrdiff_t>(j) * rows;
        double norm2 = 0;
        for (int i = j; i < rows; ++i) norm2 += col[i] * col[i];
        const double norm = std::sqrt(norm2);
        largest = std::max(largest, norm);
        if (norm <= 1e-12 * largest || norm == 0) return false;
        const double alpha = col[j] > 0 ? -norm : norm;
        const double head = col[j];
        col[j] -= alpha;
        const double v2 = norm2 - head * head + col[j] * col[j];
        for (int k = j + 1; k < cols; ++k) {
            double* other = a.data() + static_cast<std::ptrdiff_t>(k) * rows;
            double s = 0;
            for (int i = j; i < rows; ++i) s += col[i] * other[i];
            s *= 2 / v2;
            for (int i = j; i < rows; ++i) other[i] -= s * col[i];
        }
        double s = 0;
        for (int i = j; i < rows; ++i) s += col[i] * b[static_cast<std::size_t>(i)];
        s *= 2 / v2;
        for (int i = j; i < rows; ++i) b[static_cast<std::size_t>(i)] -= s * col[i];
        diag[static_cast<std::size_t>(j)] = alpha;
    }
    for (int j = cols - 1; j >= 0; --j) {
        double s = b[static_cast<std::size_t>(j)];
        for (int k = j + 1; k < cols; ++k)
            s -= a[static_cast<std::size_t>(k) * rows + j] * z[static_cast<std::size_t>(k)];
        z[static_cast<std::size_t>(j)] = s / diag[static_cast<std::size_t>(j)];
    }
    return true;
}

// The points of a fit: t scaled into [-1, 1], u the running sums as shares.
struct Points {
    std::vector<double> t, u;
};

void setParameters(Rational& r, std::span<const double> z) {
    for (int j = 0; j <= r.n; ++j) r.p[static_cast<std::size_t>(j)] = z[static_cast<std::size_t>(j)];
    r.q[0] = 1;
    for (int j = 1; j <= r.m; ++j) r.q[static_cast<std::size_t>(j)] = z[static_cast<std::size_t>(r.n + j)];
}

// Where a fit must not decrease: a fine grid over [-1, 1].
std::vector<double> monotonyGrid(double units) {
    const int steps = std::max(100, static_cast<int>(std::ceil(units * kGridPerUnit)));
    std::vector<double> grid;
    for (int k = 0; k <= steps; ++k) grid.push_back(-1 + 2.0 * k / steps);
    return grid;
}

// The sum of squared residuals and, with a weight, the weighted squares of
// the drops between neighbouring grid points; none when the denominator is
// not positive at some point.
std::optional<double> objective(const Rational& r, const Points& pts, const std::vector<double>& grid,
                                double dropWeight) {
    double sum = 0;
    for (std::size_t i = 0; i < pts.t.size(); ++i) {
        const Values v = valuesAt(r, pts.t[i]);
        if (!(v.q > 0)) return std::nullopt;
        const double e = pts.u[i] - v.p / v.q;
        sum += e * e;
    }
    if (dropWeight == 0) return sum;
    double previous = 0;
    for (std::size_t k = 0; k < grid.size(); ++k) {
        const Values v = valuesAt(r, grid[k]);
        if (!(v.q > 0)) return std::nullopt;
        const double f = v.p / v.q;
        if (k > 0 && f < previous) sum += dropWeight * (previous - f) * (previous - f);
        previous = f;
    }
    return sum;
}

std::optional<double> squaredError(const Rational& r, const Points& pts) { return objective(r, pts, {}, 0); }

// P(t) - u Q(t) = 0 solved for the coefficients by least squares.
std::optional<Rational> linearisedFit(const Points& pts, int n, int m) {
    const int rows = static_cast<int>(pts.t.size());
    const int cols = n + 1 + m;
    std::vector<double> a(static_cast<std::size_t>(rows) * cols), b(pts.u);
    for (int i = 0; i < rows; ++i) {
        const double t = pts.t[static_cast<std::size_t>(i)];
        const double u = pts.u[static_cast<std::size_t>(i)];
        double power = 1;
        for (int j = 0; j <= std::max(n, m); ++j) {
            if (j <= n) a[static_cast<std::size_t>(j) * rows + i] = power;
            if (j >= 1 && j <= m) a[static_cast<std::size_t>(n + j) * rows + i] = -u * power;
            power *= t;
        }
    }
    std::array<double, kMaxParameters> z{};
    if (!leastSquares(a, b, rows, cols, z)) return std::nullopt;
    Rational r{n, m, {}, {}};
    setParameters(r, z);
    return r;
}

// The value of the rational at t and its derivatives by the parameters.
double withGradient(const Rational& r, double t, std::span<double> gradient) {
    const Values v = valuesAt(r, t);
    const double f = v.p / v.q;
    double power = 1;
    for (int j = 0; j <= std::max(r.n, r.m); ++j) {
        if (j <= r.n) gradient[static_cast<std::size_t>(j)] = power / v.q;
        if (j >= 1 && j <= r.m) gradient[static_cast<std::size_t>(r.n + j)] = -f * power / v.q;
        power *= t;
    }
    return f;
}

// Solves (A + lambda diag(A)) x = g by Cholesky; A symmetric, cols x cols.
bool dampedSolve(const std::array<double, kMaxParameters * kMaxParameters>& a,
                 const std::array<double, kMaxParameters>& g, int cols, double lambda,
                 std::array<double, kMaxParameters>& x) {
    std::array<double, kMaxParameters * kMaxParameters> l{};
    const auto at = [](int i, int j) { return static_cast<std::size_t>(i * kMaxParameters + j); };
    for (int i = 0; i < cols; ++i) {
        for (int j = 0; j <= i; ++j) {
            double sum = a[at(i, j)] * (i == j ? 1 + lambda : 1);
            for (int k = 0; k < j; ++k) sum -= l[at(i, k)] * l[at(j, k)];
            if (i == j) {
                if (!(sum > 0)) return false;
                l[at(i, i)] = std::sqrt(sum);
            } else {
                l[at(i, j)] = sum / l[at(j, j)];
            }
        }
    }
    std::array<double, kMaxParameters> y{};
    for (int i = 0; i < cols; ++i) {
        double sum = g[static_cast<std::size_t>(i)];
        for (int k = 0; k < i; ++k) sum -= l[at(i, k)] * y[static_cast<std::size_t>(k)];
        y[static_cast<std::size_t>(i)] = sum / l[at(i, i)];
    }
    for (int i = cols - 1; i >= 0; --i) {
        double sum = y[static_cast<std::size_t>(i)];
        for (int k = i + 1; k < cols; ++k) sum -= l[at(k, i)] * x[static_cast<std::size_t>(k)];
        x[static_cast<std::size_t>(i)] = sum / l[at(i, i)];
    }
    return true;
}

// Adds one residual row (its gradient, its residual e) to the normal equations.
void addRow(std::array<double, kMaxParameters * kMaxParameters>& a, std::array<double, kMaxParameters>& g,
            std::span<const double> row, double e, int cols) {
    for (int i = 0; i < cols; ++i) {
        const double ri = row[static_cast<std::size_t>(i)];
        g[static_cast<std::size_t>(i)] += ri * e;
        for (int j = 0; j <= i; ++j)
            a[static_cast<std::size_t>(i * kMaxParameters + j)] += ri * row[static_cast<std::size_t>(j)];
    }
}

// Levenberg-Marquardt steps on the true residuals u - P/Q; with a drop
// weight, each drop between neighbouring grid points counts as a residual
// too, which pulls a curve that dips back to rising.
Rational refine(Rational r, const Points& pts, const std::vector<double>& grid, double dropWeight) {
    const int cols = r.n + 1 + r.m;
    std::optional<double> current = objective(r, pts, grid, dropWeight);
    if (!current) return r;
    std::array<double, kMaxParameters> z{};
    for (int j = 0; j <= r.n; ++j) z[static_cast<std::size_t>(j)] = r.p[static_cast<std::size_t>(j)];
    for (int j = 1; j <= r.m; ++j) z[static_cast<std::size_t>(r.n + j)] = r.q[static_cast<std::size_t>(j)];
    const double rootWeight = std::sqrt(dropWeight);
    double lambda = dropWeight > 0 ? kFirstRepairDamping : kFirstDamping;
    bool rebuild = true;
    std::array<double, kMaxParameters * kMaxParameters> a{};
    std::array<double, kMaxParameters> g{};
    for (int step = 0; step < kRefineSteps; ++step) {
        if (rebuild) {
            a.fill(0);
            g.fill(0);
            std::array<double, kMaxParameters> row{}, previousRow{}, drop{};
            for (std::size_t i = 0; i < pts.t.size(); ++i) {
                const double f = withGradient(r, pts.t[i], row);
                addRow(a, g, row, pts.u[i] - f, cols);
            }
            if (dropWeight > 0) {
                double previous = 0;
                for (std::size_t k = 0; k < grid.size(); ++k) {
                    const double f = withGradient(r, grid[k], row);
                    if (k > 0 && f < previous) {
                        for (int j = 0; j < cols; ++j)
                            drop[static_cast<std::size_t>(j)] = rootWeight * (row[static_cast<std::size_t>(j)] -
                                                                              previousRow[static_cast<std::size_t>(j)]);
                        addRow(a, g, drop, rootWeight * (previous - f), cols);
                    }
                    previous = f;
                    previousRow = row;
                }
            }
            for (int i = 0; i < cols; ++i)
                for (int j = i + 1; j < cols; ++j)
                    a[static_cast<std::size_t>(i * kMaxParameters + j)] =
                        a[static_cast<std::size_t>(j * kMaxParameters + i)];
        }
        std::array<double, kMaxParameters> delta{};
        if (!dampedSolve(a, g, cols, lambda, delta)) {
            lambda *= 4;
            rebuild = false;
            continue;
        }
        std::array<double, kMaxParameters> next = z;
        for (int j = 0; j < cols; ++j) next[static_cast<std::size_t>(j)] += delta[static_cast<std::size_t>(j)];
        Rational candidate = r;
        setParameters(candidate, next);
        const std::optional<double> value = objective(candidate, pts, grid, dropWeight);
        if (value && *value < *current) {
            const bool settled = *current - *value < 1e-12 * *current;
            r = candidate;
            z = next;
            current = value;
            lambda = std::max(lambda / 3, 1e-9);
            rebuild = true;
            if (settled) break;
        } else {
            lambda *= 4;
            rebuild = false;
        }
    }
    return r;
}

// The largest distance of the curve from a point, in percentage points.
double largestDeviation(const Rational& r, const Points& pts) {
    double largest = 0;
    for (std::size_t i = 0; i < pts.t.size(); ++i) {
        const Values v = valuesAt(r, pts.t[i]);
        largest = std::max(largest, 100 * std::fabs(pts.u[i] - v.p / v.q));
    }
    return largest;
}

// The largest fall between neighbouring grid points, as a share.
double largestDrop(const Rational& r, const std::vector<double>& grid) {
    double previous = -1e300, largest = 0;
    for (double t : grid) {
        const Values v = valuesAt(r, t);
        const double f = v.p / v.q;
        largest = std::max(largest, previous - f);
        previous = f;
    }
    return largest;
}

// No pole and no decrease over the grid: drops below a millionth of the
// range (0.0001 percentage point) are rounding, not a dip.
bool risesWithoutPole(const Rational& r, const std::vector<double>& grid) {
    double previous = -1e300;
    for (double t : grid) {
        const Values v = valuesAt(r, t);
        if (!(v.q > 1e-9)) return false;
        const double f = v.p / v.q;
        if (f < previous - 1e-6) return false;
        previous = f;
    }
    return true;
}

double evaluateRational(const FittedCurve& c, double x) {
    const double t = (x - c.centre) / c.halfWidth;
    double p = c.numerator[static_cast<std::size_t>(c.numeratorDegree)];
    for (int j = c.numeratorDegree - 1; j >= 0; --j) p = p * t + c.numerator[static_cast<std::size_t>(j)];
    double q = c.denominator[static_cast<std::size_t>(c.denominatorDegree)];
    for (int j = c.denominatorDegree - 1; j >= 0; --j) q = q * t + c.denominator[static_cast<std::size_t>(j)];
    return 100.0 * p / q;
}

float straightLines(const FittedCurve& c, float x) {
    const auto above = std::upper_bound(c.xs.begin(), c.xs.end(), x);
    if (above == c.xs.begin()) return c.ys.front();
    if (above == c.xs.end()) return c.ys.back();
    const std::size_t i = static_cast<std::size_t>(above - c.xs.begin());
    const double x0 = c.xs[i - 1], x1 = c.xs[i];
    const double share = (x - x0) / (x1 - x0);
    return static_cast<float>(c.ys[i - 1] + share * (c.ys[i] - c.ys[i - 1]));
}

}  // namespace

FittedCurve fitCumulativeCurve(std::span<const float> values, std::span<const float> sums) {
    FittedCurve c;
    const std::size_t count = std::min(values.size(), sums.size());
    if (count == 0) return c;
    std::size_t first = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (sums[i] == 0) {
            first = i;
            c.zeroCut = true;
        }
    std::size_t last = count - 1;
    for (std::size_t i = first; i < count; ++i)
        if (sums[i] >= 100 - kHundredTolerance) {
            last = i;
            c.hundredCut = true;
            break;
        }
    c.xs.assign(values.begin() + static_cast<std::ptrdiff_t>(first),
                values.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    c.ys.assign(sums.begin() + static_cast<std::ptrdiff_t>(first),
                sums.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    if (c.hundredCut) c.ys.back() = 100;
    for (std::size_t i = 1; i < c.xs.size(); ++i)
        if (!(c.xs[i] > c.xs[i - 1])) return c;

    const double lo = c.xs.front(), hi = c.xs.back();
    c.centre = (lo + hi) / 2;
    c.halfWidth = std::max((hi - lo) / 2, 0.5);
    Points pts;
    double mean = 0;
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
        pts.t.push_back((c.xs[i] - c.centre) / c.halfWidth);
        pts.u.push_back(c.ys[i] / 100.0);
        mean += pts.u.back();
    }
    mean /= static_cast<double>(pts.u.size());
    double sst = 0;
    for (double u : pts.u) sst += (u - mean) * (u - mean);
    if (!(sst > 0)) return c;

    const int points = static_cast<int>(pts.t.size());
    const std::vector<double> grid = monotonyGrid(hi - lo);
    for (int total = 1; total <= 2 * kMaxDegree; ++total) {
        for (int m = 0; m <= std::min(total - 1, kMaxDegree); ++m) {
            const int n = total - m;
            if (n > kMaxDegree || points < n + m + 3) continue;
            std::optional<Rational> r = linearisedFit(pts, n, m);
            if (!r) continue;
            std::optional<double> sse = squaredError(*r, pts);
            if (!sse || 1 - *sse / sst < kRefineFrom) continue;
            if (1 - *sse / sst < kWantedRSquared || !risesWithoutPole(*r, grid)) {
                *r = refine(*r, pts, grid, 0);
                sse = squaredError(*r, pts);
            }
            // Close enough but dipping a little somewhere: pulled back to rising
            // (which moves no class nearer its running sum, so a fit already too
            // far from one is left).
            if (sse && 1 - *sse / sst >= kWantedRSquared && !risesWithoutPole(*r, grid) &&
                largestDrop(*r, grid) < kLargestRepairedDrop && largestDeviation(*r, pts) <= kLargestDeviation) {
                *r = refine(*r, pts, grid, kDropWeight);
                sse = squaredError(*r, pts);
            }
            if (!sse) continue;
            const double r2 = 1 - *sse / sst;
            if (r2 < kWantedRSquared || !risesWithoutPole(*r, grid)) continue;
            FittedCurve fit = c;
            fit.rational = true;
            fit.numeratorDegree = n;
            fit.denominatorDegree = m;
            fit.numerator = r->p;
            fit.denominator = r->q;
            fit.rSquared = static_cast<float>(r2);
            bool close = true;
            for (std::size_t i = 0; i < fit.xs.size() && close; ++i)
                close = std::fabs(evaluateFitted(fit, fit.xs[i]) - fit.ys[i]) <= kLargestDeviation;
            if (close) return fit;
        }
    }
    return c;
}

float evaluateFitted(const FittedCurve& c, float x) {
    if (c.xs.empty()) return 0;
    if (c.zeroCut ? x <= c.xs.front() : x < c.xs.front()) return 0;
    if (c.hundredCut && x >= c.xs.back()) return 100;
    const float inside = std::min(x, c.xs.back());
    const float y = c.rational ? static_cast<float>(evaluateRational(c, inside)) : straightLines(c, inside);
    return std::clamp(y, 0.0f, 100.0f);
}

CumulativeCurve CumulativeCurve::forChart(std::string_view fileName, std::span<const float> values,
                                          std::span<const float> sums) {
    CumulativeCurve curve;
    curve.tabulated_ = findCurveFit(fileName);
    if (!curve.tabulated_) curve.fitted_ = fitCumulativeCurve(values, sums);
    return curve;
}

float CumulativeCurve::at(float x) const {
    return tabulated_ ? evaluateCurve(*tabulated_, x) : evaluateFitted(fitted_, x);
}

std::optional<float> CumulativeCurve::rSquared() const {
    if (tabulated_) return tabulated_->rSquared;
    if (fitted_.rational) return fitted_.rSquared;
    return std::nullopt;
}

}  // namespace tembrix
