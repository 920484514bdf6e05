// The checkpoints of the flight on the timeline: every run takes one every
// so many steps (SWINGBY_CHECKPOINT_STEPS; see checkpoint.h in the program)
// and hands it to the page as it goes; a rewind to a step starts from the
// latest one at or before it (SWINGBY_RESUME), not from the flight's start,
// so any step of a long flight shows at once.  The program checks that a
// checkpoint is one of the flight it replays, and starts at the start if not.
//
//   swingby.html?checkpointsteps=0   a run that takes none (the address's
//                                    steps, or 2^21 by default)

const every = 1 << 21;
const file = '/flights/resume.checkpoint';

export function startcheckpoints(params) {
  let kept = []; // the timeline's flight's: {steps, bytes}, by step
  let taken = []; // the run's, with those it keeps of the timeline's

  return {
    // Before a run: its own are taken from now on, beside those of the
    // timeline's flight up to upto (a Number of steps: the flight the run
    // plays agrees with that one to there), and it starts at from, one of them.
    prepare(module, upto, from) {
      taken = upto === null ? [] : kept.filter((c) => c.steps <= upto);
      if (!params.has('checkpointsteps')) module.ENV.SWINGBY_CHECKPOINT_STEPS = String(every);
      // Those worth keeping are at the multiples of spacing (the program
      // takes them ever farther apart), so a long flight keeps few.
      module.swingbyCheckpoint = (bytes, steps, spacing) => {
        taken = taken.filter((c) => c.steps % spacing === 0 && c.steps !== steps);
        taken.push({steps, bytes});
        taken.sort((a, b) => a.steps - b.steps);
      };
      if (from === null) return;
      module.FS.writeFile(file, from.bytes);
      module.ENV.SWINGBY_RESUME = file;
    },
    // The latest at or before a step (a BigInt), or null.
    before(steps) {
      const n = Number(steps);
      return kept.filter((c) => c.steps <= n).pop() || null;
    },
    // After a run: those of the flight now on the timeline.
    ended() {
      kept = taken;
    },
    count() {
      return kept.length;
    }
  };
}
