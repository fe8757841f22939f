// (a) The time from an answer to the request it triggers (start-up chain, table write,
// read-back), against the 10 ms pause the protocol requires.
#include <cstdio>

#include "benchmarks.h"

namespace lot5::bench {

std::vector<AnswerToRequest> PairAnswersWithRequests(const std::vector<Event>& events) {
  std::vector<AnswerToRequest> pairs;
  // Readings come unasked, so a request never answers one.
  const Event* lastAnswer = nullptr;
  size_t lastAnswerAt = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    if (!e.FromProgram) {
      lastAnswer = e.Command() == 7 ? nullptr : &e;
      lastAnswerAt = i;
      continue;
    }
    if (lastAnswer) {
      pairs.push_back({lastAnswerAt, i, static_cast<double>(e.Us - lastAnswer->Us) / 1000.0});
      lastAnswer = nullptr;
    }
  }
  return pairs;
}

void PrintAnswerLatency(const std::vector<AnswerToRequest>& pairs) {
  std::vector<double> ms;
  for (const AnswerToRequest& p : pairs) ms.push_back(p.Ms);
  const Stats a = Summarise(ms);
  std::printf("(a) answer -> next request, %zu pairs (start-up, table write, read-back)\n",
              a.Count);
  std::printf("    min %.2f  median %.2f  mean %.2f  p95 %.2f  max %.2f ms\n", a.Min, a.Median,
              a.Mean, a.P95, a.Max);
  std::printf("    ratio to the required 10 ms pause: median %.3f, p95 %.3f, max %.3f\n",
              a.Median / 10, a.P95 / 10, a.Max / 10);
  std::printf("    p99 %.2f ms, ratio to the required 10 ms pause %.3f\n", a.P99, a.P99 / 10);
}

}  // namespace lot5::bench
