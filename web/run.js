// The runs of the program: each one Emscripten's module object made anew,
// with the address's settings, the stored files in its folder and the
// page's parts attached; after the end, "run again" (or Enter) and "new
// field" start another without a reload.
//
//   swingby.html?planets=7&seed=4&speed=2000
//   swingby.html?field=LAHIAAEAZAAyAM_6&name=myfield
//
// planets is the program's one argument; seed, speed, stepsperkey, keys,
// stats, until and checkpointsteps are the SWINGBY_* settings of the same names (speed as
// the speed control's first setting, see pace.js); flight is a flight to
// play (see flights.js).  field is a field file's bytes in
// base64url: it is stored under name ("shared" without one, or where the
// name cannot be a file's) and the run starts with it loaded.
//
// A run is its seed and the field it starts with: "run again" repeats both,
// "new field" draws another seed and starts without the link's field.  The
// address always carries the seed in force, so copying it shares the run.

import {frombase64url, nameproblem, utf8bytes} from './names.js';

const settings = {
  stepsperkey: 'SWINGBY_STEPS_PER_KEY',
  keys: 'SWINGBY_KEYS',
  stats: 'SWINGBY_STATS',
  until: 'SWINGBY_UNTIL',
  checkpointsteps: 'SWINGBY_CHECKPOINT_STEPS'
};

const drawseed = () => String(Math.floor(Math.random() * 65536));

// parts: {canvas, screen, status, files, controls, pace, flights, gallery,
// picture, announcer, keys, editor}; create is Emscripten's factory.  Returns start(),
// which starts the first run.
export function startruns(params, parts, create) {
  const {canvas, screen, status, files, controls, pace, flights, gallery, picture, announcer, keys, editor} =
    parts;
  const againbutton = document.getElementById('again');
  const newfield = document.getElementById('newfield');

  // The address's field; resolves to the name it is stored under (the same
  // again for run again, as the bytes are the same) and the words to say
  // with what the program says of it.
  function sharedfield() {
    let name = params.has('name') ? params.get('name') : 'shared';
    const bad = nameproblem(name);
    const notes = [];
    if (bad !== null) {
      notes.push(
        "the link's name " +
          JSON.stringify(name) +
          " cannot be a file's (" +
          bad +
          '), so its field is kept as shared'
      );
      name = 'shared';
    }
    let bytes;
    try {
      bytes = frombase64url(params.get('field'));
    } catch (e) {
      bytes = new Uint8Array(0);
    }
    return files
      .shared(name, bytes)
      .then(([stored, note]) => [stored, note === null ? notes : [...notes, note]]);
  }

  // The end of the run: its words, with the way to another beside them.
  // The pad, the commands and the load box work only while a run takes
  // keys: after the end they look and are disabled until the next run.
  function usable(now) {
    for (const control of document.querySelectorAll(
      '#pad button, #commands button, #loadform input, #loadform button'
    ))
      control.disabled = !now;
  }

  function finish(code) {
    usable(false);
    pace.detach();
    screen.flush();
    flights.ended(false);
    keys.detach(() => again());
    status.say(
      code === 0
        ? 'The run has ended.'
        : 'The program stopped with an error (exit status ' + code + "); the browser's console says more."
    );
    document.body.dataset.exitstatus = String(code);
    againbutton.hidden = false;
    newfield.hidden = false;
  }

  // What a run did, as the program tells it (its status text is for
  // people); finish once, at the end it tells or else at its exit.
  function listener() {
    let prompt = null;
    let over = false;
    return {
      told(what, name, value) {
        if (what === 'written') {
          files.written(name);
        } else if (what === 'read') {
          files.loaded(name);
          announcer.changed();
        } else if (what === 'editing' || what === 'edited') {
          editor.editing(name);
        } else if (what === 'takenover') {
          pace.over();
        } else if (what === 'relaunched' || what === 'escaped') {
          announcer.relaunched(value, what === 'escaped');
        } else if (what === 'prompt') {
          prompt = status.say('Load what file? Type a name and press Enter');
        } else if (what === 'promptclosed') {
          status.withdraw(prompt); // unless the program has said more since
        } else if (what === 'ended' && !over) {
          over = true;
          finish(value);
        }
      },
      exited(code) {
        if (!over) finish(code);
        over = true;
      }
    };
  }

  // The address, with the run's seed, without a link's field once the run
  // no longer starts with it.
  function address(run) {
    const url = new URL(window.location.href);
    url.searchParams.set('seed', run.seed);
    if (!run.linked) {
      url.searchParams.delete('field');
      url.searchParams.delete('name');
      url.searchParams.delete('flight');
      if (new URLSearchParams(url.hash.slice(1)).has('flight')) url.hash = '';
    }
    if (url.href !== window.location.href) window.history.replaceState(null, '', url.href);
  }

  // run: {seed, linked (whether it starts with the address's field)}; a
  // rewind keeps the keyboard where it is, on the timeline.
  function start(run, keepfocus) {
    againbutton.hidden = true;
    newfield.hidden = true;
    usable(true);
    status.say('starting', true);
    address(run);
    const hear = listener();
    const config = {
      arguments: params.has('planets') ? [params.get('planets')] : [],
      preRun: [
        (module) => {
          const env = module.ENV;
          for (const [param, name] of Object.entries(settings))
            if (params.has(param)) env[name] = params.get(param);
          env.SWINGBY_SEED = run.seed;
          module.addRunDependency('fields');
          env.SWINGBY_GALLERY = gallery.folder;
          gallery.show(module.FS);
          let keeping = null;
          // What the program says on standard error as it starts (a
          // setting, a flight or a field it cannot take), for the status
          // line, with the address's own such words.
          const startlines = addressnotes.splice(0);
          printstart = (text) => startlines.push(text.replace(/^swingby: /, ''));
          files
            .fill(module)
            .then((note) => {
              keeping = note;
              return flights.prepare(module, run.linked);
            })
            .then(() => (run.linked && params.has('field') ? sharedfield() : [null, []]))
            .then(([field, notes]) => {
              if (field !== null) env.SWINGBY_FIELD = utf8bytes(field);
              files.list();
              // Said once the program is about to take keys.
              status.say('running', true);
              if (keeping !== null) status.add(keeping);
              // A field that loads has its words said with the program's.
              if (field === null && notes.length > 0) status.add(notes.join('; '));
              else for (const note of notes) status.follow(note);
              // The pace the run is flown at, as its flight records it; a
              // flight it plays goes at the speed the control shows (a
              // rewind's or a play-on's replay keeps its flight's, at full
              // speed: pace.js).
              if (module.swingbyHurry !== true) env.SWINGBY_SPEED = pace.speed();
              module.removeRunDependency('fields');
              printstart = null;
              if (startlines.length > 0) status.add(startlines.join('; '));
              // The program has run up to its first turn: its field stands,
              // so the canvas is described from the start.
              announcer.changed();
            });
        }
      ],
      onRuntimeInitialized: () => {
        pace.attach(config);
        announcer.attach(config);
      },
      swingbyShow: (rows, top) => screen.show(rows, top),
      swingbyDrawing: () => screen.drawing(),
      swingbyStatus: (title, note) => {
        document.title = title;
        if (note !== null) status.say(note);
      },
      swingbyEvent: hear.told,
      print: (text) => console.log(text),
      printErr: (text) => {
        console.warn(text);
        if (printstart !== null) printstart(text);
      },
      // An end the program did not tell (a failure that exits at once);
      // the flight is whole only now, written after the end is told.
      onExit: (code) => {
        hear.exited(code);
        flights.ended(true);
      }
    };
    window.swingby = config; // for the tests
    controls.attach(config);
    editor.attach(config);
    keys.attach(controls.press);
    picture.attach(config, run.seed);
    delete document.body.dataset.exitstatus;
    create(config);
    if (!keepfocus) canvas.focus();
  }

  // A seed is a whole number (the program keeps its low 16 bits); another
  // is said, and the one drawn instead is the run's, in the address and
  // for run again.
  let seed = params.has('seed') ? params.get('seed') : drawseed();
  const addressnotes = pace.note === null ? [] : [pace.note];
  if (!/^-?[0-9]{1,18}$/.test(seed)) {
    const used = drawseed();
    addressnotes.unshift(
      "the address's seed " + JSON.stringify(seed) + ' is not a whole number; using ' + used
    );
    seed = used;
  }
  let printstart = null;
  let run = {seed, linked: params.has('field') || params.has('flight')};
  const again = (keepfocus) => start(run, keepfocus === true);
  againbutton.addEventListener('click', () => again());
  newfield.addEventListener('click', () => {
    run = {seed: drawseed(), linked: false};
    start(run);
  });
  return again;
}
