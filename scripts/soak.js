'use strict';
// A soak of the engine process through pipes: random but well-formed front-end traffic (new
// games, moves, illegal moves, undo, remove, edit, go, ?, force, hard/easy, post/nopost,
// level/time/otim changes, names, unknown commands, quit) at a pace of a tenth of a second a
// move, for a given time, on several engines at once. The front end keeps its own game with
// chess.js: every move the engine announces must be legal in it, the engine must never die
// unless told to quit, every move it owes must come within HANG_MS, and every synchronisation
// (protover 2, answered by the feature line) must be answered within SYNC_MS.
//
// node soak.js HARNESS ENGINE SECONDS [ENGINES] [SEED]
//   HARNESS  a copy of the shared harness with its node_modules (chess.js)
//   ENGINE   the engine binary; each instance runs in a temporary folder of its own
// Prints one summary line per engine and a total; exit status 1 when anything failed.
const fs = require('fs');
const os = require('os');
const path = require('path');

const [harness, enginePath, secondsText, enginesText, seedText] = process.argv.slice(2);
if (!harness || !enginePath || !secondsText) {
  console.error('usage: node soak.js HARNESS ENGINE SECONDS [ENGINES] [SEED]');
  process.exit(2);
}
const { Engine } = require(path.join(harness, 'xb', 'engine.js'));
const { findMove } = require(path.join(harness, 'match', 'chess-util.js'));
const { Chess } = require(path.join(harness, 'node_modules', 'chess.js'));

const HANG_MS = 10000;
const SYNC_MS = 5000;
const seconds = Number(secondsText);
const engineCount = Number(enginesText || 3);
let seed = Number(seedText || 14) >>> 0;

// A small seeded generator, so that a failing run can be repeated.
function random() {
  seed = (seed + 0x6d2b79f5) >>> 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const pick = (list) => list[Math.floor(random() * list.length)];
const chance = (p) => random() < p;

class Failure extends Error {}

// One engine with the front end's view of its game.
class Seat {
  constructor(index, deadline) {
    this.index = index;
    this.deadline = deadline;
    this.stats = { sent: 0, received: 0, games: 0, engineMoves: 0, userMoves: 0, illegalSent: 0,
      edits: 0, quits: 0, crashes: 0, illegal: 0, hangs: 0, refused: 0 };
    this.failures = [];
    this.notes = [];
  }

  start() {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvane-soak-'));
    this.engine = new Engine({ cmd: enginePath, cwd: this.dir, name: `engine${this.index}`,
      keepTranscript: false });
    this.recent = [];
    this.engine.log = (rec) => {
      this.recent.push(`${rec.dir} ${rec.text}`);
      if (this.recent.length > 60) this.recent.shift();
      if (rec.dir === '<') this.stats.received += 1;
    };
    this.engine.start();
    this.pending = [];
    this.engine.on('line', (text) => this.pending.push(text));
    this.quitting = false;
    this.engine.on('dead', (status) => {
      if (!this.quitting) this.fail('crashes', `engine died: ${JSON.stringify(status)}`);
    });
    this.chess = new Chess();
    this.force = false;
    this.stats.games += 1;
  }

  fail(kind, text) {
    this.stats[kind] += 1;
    this.failures.push(`${kind}: ${text}\n  last lines:\n    ${this.recent.join('\n    ')}`);
  }

  send(line) {
    this.stats.sent += 1;
    this.engine.send(line);
  }

  // A line the engine sent unasked: a move when none was owed, or the refusal of a legal move.
  check(line) {
    if (/^Illegal move/.test(line)) {
      this.fail('refused', `a legal move was refused: ${line}`);
      throw new Failure('refused');
    }
    if (/^(move |resign$)/.test(line)) {
      this.fail('illegal', `a move nobody asked for: ${line}`);
      throw new Failure('illegal');
    }
  }

  // Checks the lines received so far (before a move is asked for).
  drain() {
    while (this.pending.length > 0) this.check(this.pending.shift());
  }

  // Waits for a line that matches re; the lines before it are checked.
  async waitFor(re, ms, what) {
    const end = Date.now() + ms;
    for (;;) {
      while (this.pending.length > 0) {
        const line = this.pending.shift();
        if (re.test(line)) return line;
        this.check(line);
      }
      if (this.engine.dead) throw new Failure('dead');
      if (Date.now() > end) {
        this.fail('hangs', `no ${what} within ${ms} ms`);
        throw new Failure('hang');
      }
      await new Promise((r) => setTimeout(r, 2));
    }
  }

  async sync() {
    this.send('protover 2');
    await this.waitFor(/^feature /, SYNC_MS, 'feature line');
  }

  gameOver() {
    return this.chess.isCheckmate() || this.chess.isStalemate();
  }

  clocks() {
    this.send(`time ${pick([3, 10, 20, 30, 40, 60])}`);
    this.send(`otim ${Math.floor(random() * 30000)}`);
  }

  // The engine thinks on its own move: now and then it is hurried or told harmless things.
  async engineMove() {
    if (chance(0.3)) {
      await new Promise((r) => setTimeout(r, Math.floor(random() * 80)));
      this.send(pick(['?', 'post', 'nopost', 'hard', 'easy', `otim ${Math.floor(random() * 9000)}`]));
    }
    const line = await this.waitFor(/^(move |resign$)/, HANG_MS, 'engine move');
    if (line === 'resign') {
      // The resigning move is played in the engine but not announced: the game is over.
      await this.newGame();
      return;
    }
    const text = line.slice(5).trim();
    const move = findMove(this.chess, text);
    if (!move) {
      this.fail('illegal', `engine move ${text} in ${this.chess.fen()}`);
      throw new Failure('illegal');
    }
    this.chess.move(move);
    this.stats.engineMoves += 1;
  }

  async userMove() {
    const moves = this.chess.moves({ verbose: true });
    if (moves.length === 0) return this.newGame();
    const m = pick(moves);
    let text = m.from + m.to;
    if (m.promotion) text += chance(0.5) ? m.promotion : '=' + m.promotion.toUpperCase();
    if (m.flags.includes('k') && chance(0.5)) text = 'O-O';
    if (m.flags.includes('q') && chance(0.5)) text = 'O-O-O';
    if (!this.force) {
      this.drain();
      this.clocks();
    }
    this.send(text);
    this.chess.move(m);
    this.stats.userMoves += 1;
    if (!this.force && !this.gameOver()) await this.engineMove();
  }

  // A well-formed move that is not legal: the engine must refuse it and change nothing.
  async illegalMove() {
    const legal = new Set(this.chess.moves({ verbose: true }).map((m) => m.from + m.to));
    const square = () => 'abcdefgh'[Math.floor(random() * 8)] + (1 + Math.floor(random() * 8));
    let text;
    do text = square() + square(); while (legal.has(text) || text.slice(0, 2) === text.slice(2));
    this.send(text);
    this.stats.illegalSent += 1;
    const end = Date.now() + SYNC_MS;
    while (true) {
      while (this.pending.length > 0) {
        const line = this.pending.shift();
        if (line.startsWith('Illegal move')) return;
        if (/^move /.test(line)) {
          this.fail('illegal', `a move after the illegal ${text}: ${line}`);
          throw new Failure('illegal');
        }
      }
      if (this.engine.dead) throw new Failure('dead');
      if (Date.now() > end) {
        this.fail('hangs', `no reply to the illegal move ${text}`);
        throw new Failure('hang');
      }
      await new Promise((r) => setTimeout(r, 2));
    }
  }

  async go() {
    if (this.gameOver()) return;
    this.drain();
    this.clocks();
    this.send('go');
    this.force = false;
    await this.engineMove();
  }

  async newGame() {
    this.send('new');
    this.chess.reset();
    this.force = false;
    this.stats.games += 1;
  }

  async undo(times) {
    const command = times === 1 ? 'undo' : 'remove';
    this.send(command);
    let done = 0;
    while (done < times && this.chess.undo()) done += 1;
    if (done < times) await this.waitFor(new RegExp(`^Error \\(command not legal now\\): ${command}$`), SYNC_MS, `${command} error`);
  }

  // Sets up the board (or a few pieces fewer) with EDIT, then checks it with PRINT.
  async edit() {
    const board = this.chess.board();
    const pieces = [];
    for (const row of board) for (const p of row) if (p) pieces.push(p);
    const dropped = new Set();
    for (let i = Math.floor(random() * 4); i > 0; --i) {
      const p = pick(pieces);
      if (p.type !== 'k') dropped.add(p.square);
    }
    const kept = pieces.filter((p) => !dropped.has(p.square));
    const side = this.chess.turn();
    const at = (sq) => kept.find((p) => p.square === sq);
    const home = (c, king, rook) => at(king) && at(king).type === 'k' && at(king).color === c
      && at(rook) && at(rook).type === 'r' && at(rook).color === c;
    let castling = (home('w', 'e1', 'h1') ? 'K' : '') + (home('w', 'e1', 'a1') ? 'Q' : '')
      + (home('b', 'e8', 'h8') ? 'k' : '') + (home('b', 'e8', 'a8') ? 'q' : '');
    const placement = [];
    for (let rank = 8; rank >= 1; --rank) {
      let row = '';
      let empty = 0;
      for (const file of 'abcdefgh') {
        const p = at(file + rank);
        if (!p) { empty += 1; continue; }
        if (empty) row += empty;
        empty = 0;
        row += p.color === 'w' ? p.type.toUpperCase() : p.type;
      }
      placement.push(row + (empty ? empty : ''));
    }
    const fen = `${placement.join('/')} ${side} ${castling || '-'} - 0 1`;
    const other = `${placement.join('/')} ${side === 'w' ? 'b' : 'w'} - - 0 1`;
    let next;
    try {
      next = new Chess(fen);
      if (new Chess(other).inCheck()) return; // the side not to move would be in check
    } catch (_) {
      return;
    }
    // A board of an earlier PRINT may still be on its way: the sync lets it pass first.
    await this.sync();
    this.send('edit');
    this.send('#');
    for (const colour of ['w', 'b']) {
      if (colour === 'b') this.send('c');
      for (const p of kept) if (p.color === colour) this.send(p.type.toUpperCase() + p.square);
    }
    this.send('.');
    this.chess = next;
    this.stats.edits += 1;
    // PRINT's board leaves with the next flushed line, the feature line of the sync.
    this.send('print');
    this.send('protover 2');
    const letters = { k: 'r', q: 'd', r: 't', b: 'f', n: 'c', p: 'p' };
    const expected = [];
    for (let rank = 8; rank >= 1; --rank) {
      let row = '';
      for (const file of 'abcdefgh') {
        const p = at(file + rank);
        row += !p ? '.' : p.color === 'w' ? letters[p.type] : letters[p.type].toUpperCase();
      }
      expected.push(row);
    }
    const shown = [];
    for (let i = 0; i < 8; ++i) shown.push(await this.waitFor(/^[.rdtfcpRDTFCP]{8}$/, SYNC_MS, 'board line'));
    await this.waitFor(/^feature /, SYNC_MS, 'feature line');
    if (shown.join('/') !== expected.join('/')) {
      // The engine's slots cannot hold every set-up (a fourth pawn on one file, for one);
      // such a board is no fault of the soak's kind, but the games part here.
      this.stats.refusedEdits = (this.stats.refusedEdits || 0) + 1;
      this.notes.push(`edit not held: ${fen}; the engine shows ${shown.join('/')}`);
      await this.newGame();
    }
  }

  async quit() {
    this.quitting = true;
    this.send('quit');
    const ended = await this.engine.waitDead(SYNC_MS);
    if (!ended || !this.engine.exitStatus || this.engine.exitStatus.code !== 0) {
      this.fail(ended ? 'crashes' : 'hangs', `quit: ${JSON.stringify(this.engine.exitStatus)}`);
      this.engine.kill();
    }
    this.stats.quits += 1;
    fs.rmSync(this.dir, { recursive: true, force: true });
    this.start();
  }

  // A line a front end may send at any time. A result ends the game for the engine: it is in
  // force mode until the next new game or go.
  noise() {
    const line = pick(['random', 'computer', 'white', 'black', 'name Crafty 25', 'name x',
      'accepted done', 'xboard', 'result 1-0 {x}', 'result 1/2-1/2 {y}', 'print', '?']);
    this.send(line);
    if (line.startsWith('result')) this.force = true;
  }

  async step() {
    const actions = [
      [40, () => this.userMove()],
      [3, () => this.illegalMove()],
      [6, () => this.go()],
      [4, () => { this.send('force'); this.force = true; }],
      [4, () => this.undo(1)],
      [3, () => this.undo(2)],
      [3, () => this.newGame()],
      [2, () => this.edit()],
      [3, () => this.send(pick(['hard', 'easy']))],
      [2, () => this.send(pick(['post', 'nopost']))],
      [2, () => this.send(pick(['level 40 5 0', 'level 0 2 12', 'level 0 0:30 1', 'level 1 1 0']))],
      [2, () => this.noise()],
      [4, () => this.sync()],
      [0.3, () => this.quit()],
    ];
    let r = random() * actions.reduce((s, a) => s + a[0], 0);
    for (const [weight, action] of actions) {
      r -= weight;
      if (r < 0) return action();
    }
    return undefined;
  }

  async run() {
    this.start();
    this.send('xboard');
    this.send('protover 2');
    while (Date.now() < this.deadline) {
      try {
        await this.step();
        if (this.engine.dead && !this.quitting) throw new Failure('dead');
      } catch (err) {
        if (!(err instanceof Failure)) throw err;
        this.engine.kill();
        await this.engine.waitDead(2000);
        fs.rmSync(this.dir, { recursive: true, force: true });
        this.start();
      }
    }
    this.quitting = true;
    await this.engine.stop();
    fs.rmSync(this.dir, { recursive: true, force: true });
  }
}

async function main() {
  const deadline = Date.now() + seconds * 1000;
  const seats = [];
  for (let i = 0; i < engineCount; ++i) seats.push(new Seat(i, deadline));
  await Promise.all(seats.map((s) => s.run()));
  const total = {};
  for (const s of seats) {
    for (const [k, v] of Object.entries(s.stats)) total[k] = (total[k] || 0) + v;
    for (const f of s.failures) console.log(`engine ${s.index} ${f}`);
    for (const n of s.notes) console.log(`engine ${s.index} note: ${n}`);
  }
  const line = (st) => `${st.sent} lines sent, ${st.received} received, ${st.games} games, `
    + `${st.engineMoves} engine moves, ${st.userMoves} user moves, ${st.illegalSent} illegal `
    + `moves sent, ${st.edits} edits (${st.refusedEdits || 0} not held), ${st.quits} quits; `
    + `${st.crashes} crashes, ${st.illegal} illegal moves, ${st.hangs} hangs, `
    + `${st.refused} legal moves refused`;
  seats.forEach((s) => console.log(`engine ${s.index}: ${line(s.stats)}`));
  console.log(`soak total (${seconds} s, ${engineCount} engines): ${line(total)}`);
  const bad = total.crashes + total.illegal + total.hangs + total.refused;
  process.exit(bad === 0 ? 0 : 1);
}

main().catch((err) => { console.error(err); process.exit(1); });
