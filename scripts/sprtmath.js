'use strict';
// The arithmetic of scripts/sprt.sh: a generalized sequential probability ratio test on the
// expected score, with Elo on the logistic scale, over game results (trinomial: loss, draw,
// win) or over game pairs that share an opening with the colours swapped (pentanomial: the
// pair's points 0, 1/2, 1, 3/2, 2).
//
// Each hypothesis fixes the expected score s = 1 / (1 + 10^(-elo / 400)). The likelihood of the
// results under a hypothesis is taken at the distribution closest to the observed frequencies
// among those with mean s (the maximum-likelihood one); the log-likelihood ratio of H1 over H0
// is then N * sum p_i log(q1_i / q0_i).

const TRINOMIAL = [0, 0.5, 1];
const PENTANOMIAL = [0, 0.25, 0.5, 0.75, 1];

const eloToScore = (elo) => 1 / (1 + 10 ** (-elo / 400));
const scoreToElo = (s) => (s <= 0 ? -Infinity : s >= 1 ? Infinity : -400 * Math.log10(1 / s - 1));

// Outcomes that never happened get a tiny weight so that the constrained maximum exists for
// every target mean (all draws, say, still allow a mean above one half).
const REGULAR = 1e-3;

// The distribution q maximizing sum p_i log q_i subject to sum q_i a_i = s:
// q_i = p_i / (1 + x (a_i - s)), with x the root of sum p_i (a_i - s) / (1 + x (a_i - s)) = 0.
// The left side falls as x grows, so bisection between the poles finds it.
function closestWithMean(p, scores, s) {
  const d = scores.map((a) => a - s);
  let lo = -1 / Math.max(...d), hi = -1 / Math.min(...d);
  const f = (x) => p.reduce((sum, pi, i) => sum + (pi * d[i]) / (1 + x * d[i]), 0);
  for (let k = 0; k < 200 && hi - lo > 1e-15 * Math.max(1, Math.abs(lo) + Math.abs(hi)); k++) {
    const mid = (lo + hi) / 2;
    if (f(mid) > 0) lo = mid;
    else hi = mid;
  }
  const x = (lo + hi) / 2;
  return p.map((pi, i) => pi / (1 + x * d[i]));
}

// counts[i] is how often the outcome with score scores[i] (from 0 to 1) came.
function llr(counts, scores, elo0, elo1) {
  const total = counts.reduce((a, b) => a + b, 0);
  if (total === 0) return 0;
  const n = counts.map((c) => (c > 0 ? c : REGULAR));
  const sum = n.reduce((a, b) => a + b, 0);
  const p = n.map((c) => c / sum);
  const q0 = closestWithMean(p, scores, eloToScore(elo0));
  const q1 = closestWithMean(p, scores, eloToScore(elo1));
  return p.reduce((acc, pi, i) => acc + pi * Math.log(q1[i] / q0[i]), 0) * sum;
}

// The bounds of the log-likelihood ratio: accept H0 at or below the lower, H1 at or above the upper.
function bounds(alpha, beta) {
  return { lower: Math.log(beta / (1 - alpha)), upper: Math.log((1 - beta) / alpha) };
}

function verdict(value, alpha, beta) {
  const b = bounds(alpha, beta);
  return value <= b.lower ? 'H0' : value >= b.upper ? 'H1' : null;
}

// Score, Elo and the 95% margin of the Elo from the variance of the outcomes (per game or per
// pair); the margin is infinite when the interval reaches a score of 0 or 1, and unknown (NaN)
// from a single outcome.
function eloEstimate(counts, scores) {
  const total = counts.reduce((a, b) => a + b, 0);
  if (total === 0) return null;
  const s = counts.reduce((acc, c, i) => acc + c * scores[i], 0) / total;
  const variance = counts.reduce((acc, c, i) => acc + c * (scores[i] - s) ** 2, 0) / total;
  const half = 1.96 * Math.sqrt(variance / total);
  const lo = scoreToElo(s - half), hi = scoreToElo(s + half);
  return { score: s, elo: scoreToElo(s), margin: total < 2 ? NaN : (hi - lo) / 2, lo, hi };
}

// The first engine's results as W-L-D, per game (trinomial) and per pair of rounds 2k-1 and 2k,
// which share an opening (pentanomial: the pair's points). results: a map from round number to
// the first engine's points in that round (1, 0.5 or 0). With paired set, a game whose partner
// is not in yet is left out (and counted in waiting), so that every figure covers the same games.
function tally(results, paired) {
  const t = { w: 0, l: 0, d: 0, trinomial: [0, 0, 0], pentanomial: [0, 0, 0, 0, 0], pairs: 0, waiting: 0 };
  for (const [round, points] of results) {
    if (paired && !results.has(round % 2 ? round + 1 : round - 1)) {
      t.waiting++;
      continue;
    }
    if (points === 1) t.w++;
    else if (points === 0) t.l++;
    else t.d++;
    t.trinomial[points * 2]++;
    if (round % 2 === 1 && results.has(round + 1)) {
      t.pentanomial[(points + results.get(round + 1)) * 2]++;
      t.pairs++;
    }
  }
  return t;
}

module.exports = { TRINOMIAL, PENTANOMIAL, eloToScore, scoreToElo, closestWithMean, llr, bounds, verdict, eloEstimate, tally };
