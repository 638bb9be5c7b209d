// The fit: the logistic constant by a search along one line, then every weight at once by Adam
// over the linear model of the tapered evaluation.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "tune.h"

namespace tune {

namespace {

constexpr double LN10 = 2.302585092994046;
constexpr double PHASE_SCALE = modern::MAX_PHASE * double(modern::SCALE_NORMAL);
constexpr double BETA1 = 0.9, BETA2 = 0.999, EPSILON = 1e-8;  // Adam's moment decays and guard
constexpr int REPORT_EVERY = 50;                               // epochs between progress lines

// The expected result for White of a score, by the logistic curve with constant k.
double expected(double score, double k) { return 1.0 / (1.0 + std::pow(10.0, -k * score / 400.0)); }

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

double linear_eval(const Samples& s, const Sample& x, const Params& p) {
  double mg = 0, eg = 0;
  for (uint32_t i = x.first; i < x.first + x.uses; ++i) {
    const Use& u = s.uses[i];
    mg += u.count * p.value[u.weight][0];
    eg += u.count * p.value[u.weight][1];
  }
  return (mg * x.phase + eg * (modern::MAX_PHASE - x.phase)) * x.scale / PHASE_SCALE;
}

double mean_error(const Samples& s, const std::vector<Sample>& set, const Params& p, double k) {
  double sum = 0;
  for (const Sample& x : set) {
    const double d = x.result - expected(linear_eval(s, x, p), k);
    sum += d * d;
  }
  return set.empty() ? 0 : sum / double(set.size());
}

double fit_k(const Samples& s, const Params& p) {
  // The error is smooth with one valley in k: narrow a bracket around it by golden sections.
  double lo = 0.1, hi = 4.0;
  const double g = (std::sqrt(5.0) - 1) / 2;
  double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
  double ea = mean_error(s, s.train, p, a), eb = mean_error(s, s.train, p, b);
  while (hi - lo > 0.001) {
    if (ea < eb) {
      hi = b, b = a, eb = ea;
      a = hi - g * (hi - lo);
      ea = mean_error(s, s.train, p, a);
    } else {
      lo = a, a = b, ea = eb;
      b = lo + g * (hi - lo);
      eb = mean_error(s, s.train, p, b);
    }
  }
  return (lo + hi) / 2;
}

void fit_weights(const Samples& s, Params& p, double k, int epochs, double rate, double decay) {
  static double gradient[modern::W_COUNT][2], m[modern::W_COUNT][2], v[modern::W_COUNT][2];
  const auto start = std::chrono::steady_clock::now();
  const Params origin = p;
  for (int epoch = 1; epoch <= epochs; ++epoch) {
    for (auto& g : gradient) g[0] = g[1] = 0;
    for (const Sample& x : s.train) {
      const double e = expected(linear_eval(s, x, p), k);
      // d(error)/d(score), with the taper and the scale of the position folded in.
      const double slope = 2 * (e - x.result) * e * (1 - e) * k * LN10 / 400 * x.scale / PHASE_SCALE;
      const double to_mg = slope * x.phase, to_eg = slope * (modern::MAX_PHASE - x.phase);
      for (uint32_t i = x.first; i < x.first + x.uses; ++i) {
        const Use& u = s.uses[i];
        gradient[u.weight][0] += u.count * to_mg;
        gradient[u.weight][1] += u.count * to_eg;
      }
    }
    const double n = double(s.train.size());
    const double correction1 = 1 - std::pow(BETA1, epoch), correction2 = 1 - std::pow(BETA2, epoch);
    for (int w = 0; w < modern::W_COUNT; ++w)
      for (int t = 0; t < 2; ++t) {
        const double g = gradient[w][t] / n + 2 * decay * (p.value[w][t] - origin.value[w][t]);
        m[w][t] = BETA1 * m[w][t] + (1 - BETA1) * g;
        v[w][t] = BETA2 * v[w][t] + (1 - BETA2) * g * g;
        p.value[w][t] -= rate * (m[w][t] / correction1) / (std::sqrt(v[w][t] / correction2) + EPSILON);
      }
    if (epoch % REPORT_EVERY == 0 || epoch == epochs)
      std::printf("epoch %5d of %d: training error %.6f, held-out error %.6f, %.0f s\n", epoch, epochs,
                  mean_error(s, s.train, p, k), mean_error(s, s.held, p, k), seconds_since(start));
    std::fflush(stdout);
  }
}

}  // namespace tune
