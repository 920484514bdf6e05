// Flights on the page: every run is recorded (SWINGBY_RECORD) into a folder
// of the module's own file system, and kept, at its end, in the browser's
// storage (keptflights.js); "link to this flight" copies an address
// that carries the flight so far, compressed, and the download link keeps
// it as a file.  An address with ?flight= plays one back (SWINGBY_REPLAY);
// one that does not decode says so, and the run starts as if it had none.
// After a run its flight stands on the timeline (timeline.js), and a rewind
// or a play-on starts at one of its checkpoints (checkpoints.js).
//
//   swingby.html#flight=…   the flight file, deflated, in base64url (or
//   swingby.html?flight=…   as links made before carry it)

import {startcheckpoints} from './checkpoints.js';
import {startkeptflights} from './keptflights.js';
import {base64url, frombase64url} from './names.js';
import {cutat, starttimeline} from './timeline.js';

const folder = '/flights';
const recorded = folder + '/this.flight';
const played = folder + '/shared.flight';

async function through(bytes, stream) {
  const out = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(out).arrayBuffer());
}

// More than any flight holds (the program refuses a longer one): a link's
// flight is inflated no further, however few bytes the link takes.
const inflatedmost = 4 << 20;

// The address's flight as the file's bytes; rejects when it does not decode.
async function inflate(text) {
  const stream = new Blob([frombase64url(text)]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  const reader = stream.getReader();
  const parts = [];
  let length = 0;
  for (;;) {
    const {done, value} = await reader.read();
    if (done) break;
    length += value.length;
    if (length > inflatedmost) {
      await reader.cancel();
      throw new Error(
        'it inflates to more than ' + inflatedmost.toLocaleString('en') + ' bytes, more than any flight'
      );
    }
    parts.push(value);
  }
  return new Uint8Array(await new Blob(parts).arrayBuffer());
}

export function startflights(params, status) {
  const linkbutton = document.getElementById('flightlink');
  const download = document.getElementById('flightfile');
  let fs = null;
  let downloadurl = null;
  let startrun = null;
  let pending = null; // the next run's flight: {bytes, until, upto, from, rewind}
  let source = null; // the flight on the timeline
  let rewound = null; // the step the last run was rewound to
  let running = false;
  let queued = null; // a rewind asked for while a run was under way
  const checkpoints = startcheckpoints(params);
  // A rewind or a play-on starts at the checkpoint nearest before its step,
  // keeping those of the timeline's flight up to there; the timeline stays
  // while a rewind runs, and what it is asked meanwhile waits for its end.
  function branch(next) {
    if (running) {
      queued = next;
      return;
    }
    next();
    running = true;
    startrun(true);
  }
  const timeline = starttimeline(
    (steps) =>
      branch(() => {
        pending = {
          bytes: source,
          until: String(steps),
          upto: Infinity,
          from: checkpoints.before(steps),
          rewind: true
        };
        rewound = steps;
      }),
    (steps) =>
      branch(() => {
        pending = {
          bytes: cutat(source, steps),
          until: '0',
          upto: Number(steps),
          from: checkpoints.before(steps)
        };
        rewound = null;
      })
  );
  const kept = startkeptflights(status, (bytes) => {
    pending = {bytes: bytes, until: '0', upto: null, from: null};
    rewound = null;
    startrun();
  });

  function flightbytes() {
    try {
      return fs !== null ? fs.readFile(recorded) : null;
    } catch (e) {
      return null; // not written yet: nothing was read so far
    }
  }

  // The download link offers the flight as it was last written.
  function refresh() {
    const bytes = flightbytes();
    if (downloadurl !== null) URL.revokeObjectURL(downloadurl);
    downloadurl = null;
    download.hidden = bytes === null;
    if (bytes === null) return;
    downloadurl = URL.createObjectURL(new Blob([bytes], {type: 'application/x-swingby-flight'}));
    download.href = downloadurl;
  }

  linkbutton.addEventListener('click', async () => {
    refresh();
    const bytes = flightbytes();
    if (bytes === null) {
      status.say('no flight yet: it is written once a key has been read');
      return;
    }
    const url = new URL(window.location.href);
    // In the fragment, which no server is sent: a long flight's address
    // would pass what a server takes in a request (make serve's answers
    // 414 above about 64 KB).  ?flight= addresses play as well.
    url.search = '';
    url.hash = 'flight=' + base64url(await through(bytes, new CompressionStream('deflate-raw')));
    linkbutton.dataset.link = url.href;
    try {
      await navigator.clipboard.writeText(url.href);
      status.say('copied a link to this flight (' + url.href.length + ' characters)');
    } catch (e) {
      status.say('the browser keeps the clipboard; the link is ' + url.href);
    }
  });

  return {
    // Before a run: its recording, and the address's flight to play
    // (only where the run is the address's own, withflight).
    async prepare(module, withflight) {
      fs = module.FS;
      fs.mkdir(folder);
      module.ENV.SWINGBY_RECORD = recorded;
      linkbutton.hidden = false;
      running = true;
      if (pending === null || !pending.rewind) timeline.hide();
      if (pending !== null) {
        // The flight holds the keys: the address's script is for its own runs.
        delete module.ENV.SWINGBY_KEYS;
        fs.writeFile(played, pending.bytes);
        module.ENV.SWINGBY_REPLAY = played;
        module.ENV.SWINGBY_UNTIL = pending.until;
        checkpoints.prepare(module, pending.upto, pending.from);
        timeline.from(pending.from);
        // The flight to its step at full speed; the speed control's pace
        // from where the keys are the user's.
        module.swingbyHurry = pending.upto !== null;
        pending = null;
        return;
      }
      checkpoints.prepare(module, null, null);
      rewound = null;
      if (!withflight || !params.has('flight')) return;
      try {
        fs.writeFile(played, await inflate(params.get('flight')));
        module.ENV.SWINGBY_REPLAY = played;
      } catch (e) {
        status.follow(
          "the address's flight does not decode (" + e.message + '), so the run starts without it'
        );
      }
    },
    // Told at the end (whole false) and at the exit (whole true): the
    // flight is written whole only after its end is told, so it is kept
    // only then, once, not as the cut-short copy the last periodic write
    // left.
    ended(whole) {
      refresh();
      const bytes = flightbytes();
      // A rewind only looks back: the run it replays is kept already.
      if (whole && rewound === null && bytes !== null) kept.keep(bytes);
      if (rewound === null) source = bytes === null ? null : new TextDecoder().decode(bytes);
      checkpoints.ended();
      if (source !== null) timeline.show(source, rewound);
      // Told twice (the end, then the exit); what waits starts after the exit.
      if (running && queued !== null) {
        const next = queued;
        queued = null;
        setTimeout(() => branch(next), 0);
      }
      running = false;
    },
    // start() begins a run, with the settings of the address.
    startwith(start) {
      startrun = start;
    }
  };
}
