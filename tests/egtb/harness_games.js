'use strict';
// Whole tablebase games through the xboard harness (its engine driver and its chess.js
// arbiter): tolvane, started with Debian's Gaviota tables, plays White from king and rook or
// king and queen against a defender, and must mate within the tables' distance without ever
// stalemating or letting the game be drawn.
//
//   node tests/egtb/harness_games.js HARNESS BUILD [tables|stockfish]...
//
// HARNESS is a copy of the harness with its packages installed (npm ci), BUILD the build folder
// with tolvane and tolvane-tool. Defenders: "tables" plays the longest defence (every reply
// probed with tolvane-tool probe), "stockfish" is Stockfish through polyglot at one second a
// move. Prints one line per game and "N passed, N failed"; the exit status is 1 on a failure.
const path = require('path');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');

const [harness, build, ...wanted] = process.argv.slice(2);
if (!harness || !build) {
  console.error('usage: node tests/egtb/harness_games.js HARNESS BUILD [tables|stockfish]...');
  process.exit(2);
}
const { Engine } = require(path.join(harness, 'xb/engine.js'));
const { findMove, coord, parseLine } = require(path.join(harness, 'match/chess-util.js'));
const { Chess } = require(path.join(harness, 'node_modules/chess.js'));

const TABLES = '/usr/share/gaviotatb/gtb4';
const engineBinary = path.resolve(build, 'tolvane');
const toolBinary = path.resolve(build, 'tolvane-tool');
const defenders = wanted.length > 0 ? wanted : ['tables', 'stockfish'];

// Starts without a king or rook on its home square (the engine would take that for a castling
// right), White to move: the longest mates of KRK and KQK and two shorter ones.
const STARTS = [
  { name: 'KRK longest', fen: '8/8/8/8/8/2k5/1R6/K7 w - - 0 1' },
  { name: 'KQK longest', fen: '8/8/8/5k2/8/8/1Q6/K7 w - - 0 1' },
  { name: 'KRK centre', fen: '8/8/8/3k4/8/8/5R2/6K1 w - - 0 1' },
  { name: 'KQK centre', fen: '8/8/4k3/8/8/2Q5/8/6K1 w - - 0 1' },
];

// The kit value of a position, by the developer tool: its last line.
function probe(fen) {
  const out = execFileSync(toolBinary, ['probe', '--tb', TABLES, fen], { encoding: 'utf8' });
  const lines = out.trim().split('\n');
  return Number(lines[lines.length - 1]);
}

// The reply with the longest mate (a draw above all), judged by the tables.
function longestDefence(chess) {
  let best = null;
  let bestValue = Infinity;
  for (const m of chess.moves({ verbose: true })) {
    chess.move(m);
    const value = chess.isDraw() || chess.isStalemate() ? 0 : probe(chess.fen());
    chess.undo();
    if (value < bestValue) {
      best = m;
      bestValue = value;
    }
  }
  return coord(best);
}

// The edit-mode lines that set up a FEN's placement.
function editLines(fen) {
  const lines = ['edit', '#'];
  const black = [];
  const ranks = fen.split(' ')[0].split('/');
  ranks.forEach((rank, i) => {
    let file = 0;
    for (const ch of rank) {
      if (/\d/.test(ch)) { file += Number(ch); continue; }
      const square = 'abcdefgh'[file] + (8 - i);
      (ch === ch.toUpperCase() ? lines : black).push(ch.toUpperCase() + square);
      file += 1;
    }
  });
  return [...lines, 'c', ...black, '.'];
}

async function nextMove(engine, ms) {
  for (;;) {
    const text = await engine.expect(/^(move\s|resign|1-0|0-1|1\/2-1\/2|Illegal|Error)/, ms);
    const line = parseLine(text);
    if (line.kind === 'move') return line.move;
    if (line.kind !== 'claim') throw new Error(`${engine.name} said: ${text}`);
  }
}

// Stockfish's move in a position, one second's thought, from a fresh set-up each time.
async function stockfishMove(sf, fen) {
  sf.send('new');
  sf.send('force');
  sf.send('setboard ' + fen);
  sf.send('st 1');
  sf.send('go');
  return nextMove(sf, 15000);
}

async function playGame(start, defender, workDir) {
  const distance = 32767 - probe(start.fen);
  const chess = new Chess(start.fen);
  const tolvane = new Engine({ cmd: `${engineBinary} -d${TABLES}`, cwd: workDir, name: 'tolvane' });
  tolvane.start();
  await tolvane.handshake();
  let sf = null;
  if (defender === 'stockfish') {
    sf = new Engine({ cmd: 'polyglot -noini -ec stockfish', cwd: workDir, name: 'stockfish' });
    sf.start();
    await sf.handshake();
  }
  const began = Date.now();
  let moves = 0;
  let verdict = null;
  try {
    for (const line of ['new', 'level 0 1 0', 'time 6000', 'otim 6000', ...editLines(start.fen), 'go'])
      tolvane.send(line);
    while (verdict === null) {
      const text = await nextMove(tolvane, 30000);
      const m = findMove(chess, text);
      if (!m) { verdict = `illegal move ${text}`; break; }
      chess.move(m);
      moves += 1;
      if (chess.isCheckmate()) { verdict = moves <= distance ? 'mate' : `mate too late`; break; }
      if (chess.isStalemate()) { verdict = 'stalemate'; break; }
      if (chess.isDraw()) { verdict = 'drawn'; break; }
      if (moves > distance) { verdict = 'no mate within the distance'; break; }
      const reply = defender === 'tables' ? longestDefence(chess) : await stockfishMove(sf, chess.fen());
      const r = findMove(chess, reply);
      if (!r) { verdict = `defender's illegal move ${reply}`; break; }
      chess.move(r);
      if (chess.isDraw()) { verdict = 'drawn by the defence'; break; }
      tolvane.send('time 6000');
      tolvane.send('otim 6000');
      tolvane.send(coord(r));
    }
  } catch (e) {
    verdict = `error: ${e.message}`;
  }
  const seconds = (Date.now() - began) / 1000;
  tolvane.send('quit');
  if (sf) sf.send('quit');
  await new Promise((resolve) => setTimeout(resolve, 200));
  tolvane.kill();
  if (sf) sf.kill();
  return { distance, moves, verdict, seconds, pgn: chess.pgn() };
}

(async () => {
  const workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvane-tb-games-'));
  let passed = 0;
  let failed = 0;
  for (const defender of defenders) {
    for (const start of STARTS) {
      const g = await playGame(start, defender, workDir);
      const good = g.verdict === 'mate';
      if (good) passed += 1; else failed += 1;
      console.log(`${good ? 'ok  ' : 'FAIL'} ${start.name.padEnd(12)} vs ${defender.padEnd(9)}`
        + ` tables: mate in ${String(g.distance).padStart(2)}, engine: ${g.verdict} after`
        + ` ${String(g.moves).padStart(2)} moves, ${g.seconds.toFixed(1)} s`);
      if (!good) console.log(g.pgn);
    }
  }
  fs.rmSync(workDir, { recursive: true, force: true });
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
})();
