'use strict';
// The arithmetic of the sequential test: node --test scripts/tests/sprtmath.test.js
const test = require('node:test');
const assert = require('node:assert');
const m = require('../sprtmath');

const near = (actual, expected, tolerance, what) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual}, want ${expected} +/- ${tolerance}`);

// Counts run from the first engine's worst outcome to its best: [L, D, W] for games, and
// pairs by points [0, 1/2, 1, 3/2, 2].
const T = m.TRINOMIAL, P = m.PENTANOMIAL;

// The normal approximation of the same ratio, N (s1 - s0) (2 mean - s0 - s1) / (2 variance),
// which the exact one must approach when there are many results.
function approximateLlr(counts, scores, elo0, elo1) {
  const n = counts.reduce((a, b) => a + b, 0);
  const mean = counts.reduce((a, c, i) => a + c * scores[i], 0) / n;
  const variance = counts.reduce((a, c, i) => a + c * (scores[i] - mean) ** 2, 0) / n;
  const [s0, s1] = [m.eloToScore(elo0), m.eloToScore(elo1)];
  return (n * (s1 - s0) * (2 * mean - s0 - s1)) / (2 * variance);
}

{
  const cases = [
    // name, counts, scores, elo0, elo1, want, tolerance
    ['no games', [0, 0, 0], T, 0, 5, 0, 0],
    ['no pairs', [0, 0, 0, 0, 0], P, 0, 5, 0, 0],
    ['even games, bounds either side of 0', [120, 160, 120], T, -5, 5, 0, 1e-9],
    ['even pairs, bounds either side of 0', [10, 60, 100, 60, 10], P, -10, 10, 0, 1e-9],
    ['even games against a gain of 5', [100, 200, 100], T, 0, 5, -0.0828, 5e-4],
    ['52.5% in 400 games', [90, 200, 110], T, 0, 5, 0.4931, 5e-4],
    ['52.5% in 510 pairs', [5, 80, 300, 110, 15], P, 0, 5, 2.3575, 5e-4],
    ['the mirror of the last', [15, 110, 300, 80, 5], P, -5, 0, -2.3575, 5e-4],
  ];
  for (const [name, counts, scores, elo0, elo1, want, tolerance] of cases) {
    test(`log-likelihood ratio: known values: ${name}`, () => near(m.llr(counts, scores, elo0, elo1), want, tolerance, name));
  }
}

test('log-likelihood ratio: one-sided results stay finite and point the right way', () => {
  for (const [counts, scores, sign] of [[[0, 0, 10], T, 1], [[10, 0, 0], T, -1], [[0, 0, 0, 0, 6], P, 1], [[0, 0, 40, 0, 0], P, -1]]) {
    const value = m.llr(counts, scores, 0, 50);
    assert.ok(Number.isFinite(value) && Math.sign(value) === sign, `${counts}: ${value}`);
  }
});

{
  const cases = [
    ['games, 51%', [3000, 4000, 3200], T, 0, 5],
    ['games, 49.5%', [3100, 4000, 3000], T, 0, 5],
    ['pairs, 51%', [100, 1800, 4000, 1900, 120], P, 0, 5],
    ['pairs, wide bounds', [300, 1500, 3000, 1700, 400], P, -10, 20],
  ];
  for (const [name, counts, scores, elo0, elo1] of cases) {
    test(`log-likelihood ratio: close to the normal approximation with many results: ${name}`, () => {
      const exact = m.llr(counts, scores, elo0, elo1), rough = approximateLlr(counts, scores, elo0, elo1);
      near(exact, rough, 0.02 * Math.abs(rough) + 0.01, name);
    });
  }
}

// The constrained maximum is right when q sums to 1, has the asked mean, and p_i / q_i is an
// affine function of the score (the optimality condition of the concave problem).
{
  const cases = [
    ['games, mean above', [0.2, 0.5, 0.3], T, 0.6],
    ['games, mean below', [0.2, 0.5, 0.3], T, 0.45],
    ['pairs, mean near the observed', [0.05, 0.2, 0.5, 0.2, 0.05], P, 0.51],
    ['pairs, lopsided', [0.01, 0.04, 0.15, 0.3, 0.5], P, 0.5],
  ];
  for (const [name, p, scores, s] of cases) {
    test(`closest distribution with a given mean: ${name}`, () => {
      const q = m.closestWithMean(p, scores, s);
      near(q.reduce((a, b) => a + b, 0), 1, 1e-9, `${name}: sum`);
      near(q.reduce((a, qi, i) => a + qi * scores[i], 0), s, 1e-9, `${name}: mean`);
      const ratio = p.map((pi, i) => pi / q[i]);
      const slope = (ratio[ratio.length - 1] - ratio[0]) / (scores[scores.length - 1] - scores[0]);
      ratio.forEach((r, i) => near(r, ratio[0] + slope * (scores[i] - scores[0]), 1e-9, `${name}: ratio ${i}`));
      assert.ok(q.every((qi) => qi > 0), `${name}: ${q}`);
    });
  }
}

test('bounds and verdicts', () => {
  const b = m.bounds(0.05, 0.05);
  near(b.lower, -2.9444, 1e-4, 'lower');
  near(b.upper, 2.9444, 1e-4, 'upper');
  const c = m.bounds(0.05, 0.1);
  near(c.lower, Math.log(0.1 / 0.95), 1e-12, 'lower with beta 0.1');
  near(c.upper, Math.log(0.9 / 0.05), 1e-12, 'upper with beta 0.1');
  for (const [llr, want] of [[-2.95, 'H0'], [-2.94, null], [0, null], [2.94, null], [2.95, 'H1']]) {
    assert.strictEqual(m.verdict(llr, 0.05, 0.05), want, `LLR ${llr}`);
  }
});

{
  const cases = [
    // name, counts, scores, score, elo, margin (NaN: unknown)
    ['75% in games', [10, 20, 50], T, 0.75, 190.85, 73.7],
    ['even pairs', [10, 60, 100, 60, 10], P, 0.5, 0, 20.1],
    ['all draws', [0, 40, 0], T, 0.5, 0, 0],
    ['one pair', [0, 0, 1, 0, 0], P, 0.5, 0, NaN],
    ['all won', [0, 0, 8], T, 1, Infinity, NaN],
  ];
  for (const [name, counts, scores, score, elo, margin] of cases) {
    test(`Elo and its margin: ${name}`, () => {
      const e = m.eloEstimate(counts, scores);
      near(e.score, score, 1e-9, `${name}: score`);
      if (Number.isFinite(elo)) near(e.elo, elo, 0.05, `${name}: elo`);
      else assert.strictEqual(e.elo, elo, `${name}: elo`);
      if (Number.isNaN(margin)) assert.ok(!Number.isFinite(e.margin), `${name}: margin ${e.margin}`);
      else near(e.margin, margin, 0.1, `${name}: margin`);
    });
  }
  assert.strictEqual(m.eloEstimate([0, 0, 0], T), null);
}

{
  const cases = [
    // name, rounds and points, paired, want
    ['a pair won and drawn', [[1, 1], [2, 0.5]], true, { w: 1, l: 0, d: 1, pentanomial: [0, 0, 0, 1, 0], pairs: 1, waiting: 0 }],
    ['the second game of a pair first', [[4, 0], [3, 0]], true, { w: 0, l: 2, d: 0, pentanomial: [1, 0, 0, 0, 0], pairs: 1, waiting: 0 }],
    ['a game waiting for its pair', [[1, 1], [2, 0], [5, 1]], true, { w: 1, l: 1, d: 0, pentanomial: [0, 0, 1, 0, 0], pairs: 1, waiting: 1 }],
    ['rounds 2 and 3 are no pair', [[2, 1], [3, 1]], true, { w: 0, l: 0, d: 0, pentanomial: [0, 0, 0, 0, 0], pairs: 0, waiting: 2 }],
    ['by game, every game counts', [[1, 1], [2, 0], [5, 0.5]], false, { w: 1, l: 1, d: 1, trinomial: [1, 1, 1] }],
  ];
  for (const [name, rounds, paired, want] of cases) {
    test(`results counted by game and by pair: ${name}`, () => {
      const got = m.tally(new Map(rounds), paired);
      for (const [k, v] of Object.entries(want)) assert.deepStrictEqual(got[k], v, `${name}: ${k}`);
    });
  }
}
