// Morvelin through node-uci, a UCI client library: the handshake, a game the engine plays
// against itself through "position startpos moves ...", an infinite analysis stopped after a
// while, and a Chess960 game with UCI_Chess960. Exits 0 when every check holds, 1 otherwise.
//   node node_uci_client.js ENGINE
'use strict'
const { Engine } = require('node-uci')

const GAME_PLIES = 40
const FRC_PLIES = 20
const ANALYSIS_MS = 1500
const MOVE = /^[a-h][1-8][a-h][1-8][qrbn]?$/

let failures = 0
function check(ok, what) {
  if (!ok) {
    failures++
    console.log(`FAILED: ${what}`)
  }
}

// The lines the engine sends up to readyok: its replies to what was sent before.
async function replies(engine) {
  engine.write('isready')
  return engine.getBufferUntil(line => line === 'readyok')
}

async function main() {
  const engine = new Engine(process.argv[2])
  await engine.init()
  check(/^Morvelin /.test(engine.id.name || ''), `id name: ${engine.id.name}`)
  for (const name of ['Hash', 'Clear Hash', 'Ponder', 'OwnBook', 'BookFile', 'Move Overhead'])
    check(engine.options.has(name), `option ${name} announced`)
  await engine.setoption('Hash', '8')
  await engine.setoption('OwnBook', 'false')
  await engine.ucinewgame()
  await engine.isready()

  // A game: each answer becomes the next move of the position.
  const moves = []
  for (let ply = 0; ply < GAME_PLIES; ply++) {
    await engine.position('startpos', moves)
    const result = await engine.go(ply % 2 ? { depth: 3 } : { movetime: 100 })
    if (result.bestmove === '0000') break
    check(MOVE.test(result.bestmove), `ply ${ply + 1}: bestmove ${result.bestmove}`)
    const lines = result.info.filter(i => i.depth && i.pv)
    check(lines.length > 0, `ply ${ply + 1}: info lines with depth and pv`)
    check(lines.every(i => i.score && ['cp', 'mate'].includes(i.score.unit)), `ply ${ply + 1}: scores`)
    check(lines.every(i => i.pv.split(' ').every(m => MOVE.test(m))), `ply ${ply + 1}: pv moves`)
    moves.push(result.bestmove)
  }
  engine.write(`position startpos moves ${moves.join(' ')}`)
  const after = await replies(engine)
  check(!after.some(line => /refused/.test(line)), `the game's moves are all legal: ${after.join(' | ')}`)
  console.log(`game: ${moves.length} plies: ${moves.join(' ')}`)

  // An analysis: lines come while it runs, the bestmove only after stop.
  await engine.position('r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3')
  await engine.setoption('UCI_AnalyseMode', 'true')
  const seen = []
  let early = null
  const emitter = engine.goInfinite()
  emitter.on('data', d => {
    if (d.bestmove) early = d.bestmove
    else if (d.depth && d.pv) seen.push(d)
  })
  await new Promise(resolve => setTimeout(resolve, ANALYSIS_MS))
  check(early === null, `no bestmove before stop (got ${early})`)
  const stopped = await engine.stop()
  const deepest = seen.reduce((d, i) => Math.max(d, i.depth), 0)
  check(seen.length > 0 && deepest >= 4, `analysis lines up to depth ${deepest}`)
  check(MOVE.test(stopped.bestmove || ''), `bestmove after stop: ${stopped.bestmove}`)
  console.log(`analysis: ${seen.length} lines, depth ${deepest}, bestmove ${stopped.bestmove}`)

  // A Chess960 game from a start position where the king may castle at once (king f1, rook
  // g1): castling goes both ways as the king's move to its rook.
  const FRC_START = 'bbnnrkrq/pppppppp/8/8/8/8/PPPPPPPP/BBNNRKRQ w GEge - 0 1'
  await engine.setoption('UCI_AnalyseMode', 'false')
  await engine.setoption('UCI_Chess960', 'true')
  await engine.ucinewgame()
  const frc = []
  for (let ply = 0; ply < FRC_PLIES; ply++) {
    await engine.position(FRC_START, frc)
    const result = await engine.go({ depth: 4 })
    if (result.bestmove === '0000') break
    check(MOVE.test(result.bestmove), `Chess960 ply ${ply + 1}: bestmove ${result.bestmove}`)
    frc.push(result.bestmove)
  }
  engine.write(`position fen ${FRC_START} moves ${frc.join(' ')}`)
  const frcAfter = await replies(engine)
  check(!frcAfter.some(line => /refused/.test(line)), `the Chess960 game's moves are all legal: ${frcAfter.join(' | ')}`)
  console.log(`Chess960 game: ${frc.length} plies: ${frc.join(' ')}`)

  await engine.quit()
  console.log(failures ? `${failures} checks failed` : 'all checks passed')
  process.exit(failures ? 1 : 0)
}

main().catch(e => {
  console.log(`FAILED: ${e && e.stack ? e.stack : e}`)
  process.exit(1)
})
