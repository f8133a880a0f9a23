'use strict';
// The driver behind scripts/sprt.sh: runs the harness's match runner for up to MAX games,
// reads its progress lines, and stops it (SIGINT, on which it writes its summary) as soon as
// the sequential test decides. Not meant to be run by hand: sprt.sh resolves the engines.
//
// node sprt.js HARNESS OUT ELO0 ELO1 ALPHA BETA MODEL MAX FIRST SECOND -- RUNNER-ARGUMENTS...
//   FIRST, SECOND  the labels the runner gives the two engines (--engine ... name=LABEL)
// Exit status: 0 when the test ran (whatever its verdict), 1 when an engine could not start
// or the runner failed.
const fs = require('fs');
const path = require('path');
const readline = require('readline');
const { spawn } = require('child_process');
const m = require('./sprtmath');

const [harness, out, elo0Text, elo1Text, alphaText, betaText, model, maxText, first, second, dashes, ...runnerArgs] =
  process.argv.slice(2);
if (dashes !== '--') {
  console.error('usage: node sprt.js HARNESS OUT ELO0 ELO1 ALPHA BETA MODEL MAX FIRST SECOND -- RUNNER-ARGUMENTS...');
  process.exit(2);
}
const [elo0, elo1, alpha, beta, max] = [elo0Text, elo1Text, alphaText, betaText, maxText].map(Number);
const pentanomial = model === 'pentanomial';
const scores = pentanomial ? m.PENTANOMIAL : m.TRINOMIAL;
const { lower, upper } = m.bounds(alpha, beta);

const results = new Map(); // round -> the first engine's points
let decided = null, cannotStart = null, interrupted = false;

const fmt = (x, digits = 1) => (Number.isFinite(x) ? (x >= 0 ? '+' : '') + x.toFixed(digits) : x > 0 ? '+inf' : '-inf');

function status() {
  const t = m.tally(results, pentanomial);
  const counts = pentanomial ? t.pentanomial : t.trinomial;
  const value = m.llr(counts, scores, elo0, elo1);
  const e = m.eloEstimate(counts, scores);
  const games = t.w + t.l + t.d;
  const score = games ? (100 * (t.w + t.d / 2)) / games : 50;
  const margin = Number.isNaN(e && e.margin) ? 'n/a' : Number.isFinite(e && e.margin) ? e.margin.toFixed(1) : 'inf';
  const elo = e ? `Elo ${fmt(e.elo)} +/- ${margin}` : 'Elo n/a';
  const line = `games ${games}${pentanomial ? ` (${t.pairs} pairs)` : ''}  W-L-D ${t.w}-${t.l}-${t.d}  ` +
    `score ${score.toFixed(1)}%  ${elo}  LLR ${fmt(value, 2)} [${lower.toFixed(2)}, ${upper.toFixed(2)}]`;
  return { t, value, line, games };
}

let lastUnits = 0;
const runner = spawn(process.execPath, [path.join(harness, 'match', 'match.js'), ...runnerArgs, '--out', path.join(out, 'run')], {
  stdio: ['ignore', 'pipe', 'pipe'],
});
const progress = fs.createWriteStream(path.join(out, 'progress.txt'));
let stderr = '';
runner.stderr.on('data', (b) => { stderr += b; progress.write(b); });

const gameLine = /^game\s+(\d+)\s+(.+?) - (.+?)\s{2}(1-0|0-1|1\/2-1\/2|\*)\s+(.*?)\s+\[/;
readline.createInterface({ input: runner.stdout }).on('line', (line) => {
  progress.write(line + '\n');
  const g = gameLine.exec(line);
  if (!g || decided || cannotStart) return;
  const [round, white, , result, reason] = [Number(g[1]), g[2], g[3], g[4], g[5]];
  if (/failed to start/.test(reason)) {
    const who = reason.startsWith('both') ? `${first} and ${second}` : reason.startsWith('White') ? white : g[3];
    const named = { new: 'the engine under test (new)', old: 'the engine to beat (old)' }[who] || who;
    cannotStart = `${named} cannot start (${reason.replace(/^.*failed to start:? */, '')})`;
    runner.kill('SIGINT');
    return;
  }
  if (result === '*') return;
  const whitePoints = result === '1-0' ? 1 : result === '0-1' ? 0 : 0.5;
  results.set(round, white === first ? whitePoints : 1 - whitePoints);
  const s = status();
  const units = pentanomial ? s.t.pairs : s.games;
  if (units === lastUnits) return;
  lastUnits = units;
  console.log(s.line);
  const v = m.verdict(s.value, alpha, beta);
  if (v) {
    decided = v;
    runner.kill('SIGINT');
  }
});

process.on('SIGINT', () => { interrupted = true; });
process.on('SIGTERM', () => { interrupted = true; runner.kill('SIGINT'); });

runner.on('close', (code) => {
  progress.end();
  if (cannotStart) {
    console.error(`sprt.sh: ${cannotStart}; see ${path.join(out, 'run', 'logs')}`);
    process.exit(1);
  }
  let summary = null;
  try { summary = JSON.parse(fs.readFileSync(path.join(out, 'run', 'summary.json'), 'utf8')); } catch (e) { /* reported below */ }
  const s = status();
  console.log('');
  console.log(`SPRT ${first} vs ${second}: elo0 ${elo0}, elo1 ${elo1}, alpha ${alpha}, beta ${beta}, ${model}, at most ${max} games`);
  console.log(s.line);
  if (pentanomial) {
    const waiting = s.t.waiting ? ` (and ${s.t.waiting} game${s.t.waiting > 1 ? 's' : ''} without ${s.t.waiting > 1 ? 'their' : 'its'} pair, left out)` : '';
    console.log(`pairs by points (0, 1/2, 1, 3/2, 2): ${s.t.pentanomial.join(' ')}${waiting}`);
  }
  if (summary) {
    const keys = [['illegal', 'illegal moves'], ['forfeits', 'time losses'], ['crashes', 'crashes'],
      ['falseClaims', 'false claims'], ['rejected', 'refused moves'], ['hangs', 'hangs']];
    for (const [who, t] of Object.entries(summary.tallies)) {
      const avg = t.moves ? ` (${(t.moveMs / t.moves / 1000).toFixed(2)} s a move, depth ${t.thinkMoves ? (t.depth / t.thinkMoves).toFixed(1) : '-'})` : '';
      console.log(`${who}: ${keys.map(([k, label]) => `${t[k] || 0} ${label}`).join(', ')}${avg}`);
    }
  }
  console.log(`PGN: ${path.join(out, 'run', 'games.pgn')}; runner output: ${path.join(out, 'progress.txt')}`);
  if (decided) {
    const [sign, bound, meaning] = decided === 'H1' ? ['>=', upper, `Elo ${elo1} rather than ${elo0}`] : ['<=', lower, `Elo ${elo0} rather than ${elo1}`];
    console.log(`verdict: ${decided} accepted (LLR ${fmt(s.value, 2)} ${sign} ${bound.toFixed(2)}: ${first} vs ${second} is ${meaning})`);
    process.exit(0);
  }
  const why = interrupted ? 'when interrupted' : s.games >= max ? `at the cap of ${max} games` : `when the runner stopped (status ${code})`;
  console.log(`verdict: inconclusive ${why} (LLR ${fmt(s.value, 2)} inside [${lower.toFixed(2)}, ${upper.toFixed(2)}])`);
  if (!interrupted && s.games < max) {
    if (stderr.trim()) console.log(stderr.trim().split('\n').slice(-3).join('\n'));
    process.exit(1);
  }
  process.exit(0);
});
