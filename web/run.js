// The runs of the program: each one Emscripten's module object made anew,
// with the address's settings, the stored files in its folder and the
// page's parts attached; after the end, "run again" (or Enter) and "new
// field" start another without a reload.
//
//   swingby.html?planets=7&seed=4&speed=2000
//   swingby.html?field=LAHIAAEAZAAyAM_6&name=myfield
//
// planets is the program's one argument; seed, speed, stepsperkey, keys and
// stats are the SWINGBY_* settings of the same names (speed as the speed
// control's first setting, see pace.js).  field is a field file's bytes in
// base64url: it is stored under name ("shared" without one) and the run
// starts with it loaded.

import {frombase64url, plainname} from './files.js';

const settings = {
  seed: 'SWINGBY_SEED',
  stepsperkey: 'SWINGBY_STEPS_PER_KEY',
  keys: 'SWINGBY_KEYS',
  stats: 'SWINGBY_STATS',
};

// parts: {canvas, screen, status, files, controls, pace}; create is
// Emscripten's factory.  Returns start(seed), which starts a run (another
// seed for a new field).
export function startruns(params, parts, create) {
  const {canvas, screen, status, files, controls, pace} = parts;
  const again = document.getElementById('again');
  const newfield = document.getElementById('newfield');
  let ended = true;

  // The address's field, for the first run only.
  function sharedfield(env) {
    const name = params.has('name') && plainname(params.get('name')) ? params.get('name') : 'shared';
    let bytes;
    try {
      bytes = frombase64url(params.get('field'));
    } catch (e) {
      bytes = new Uint8Array(0);
    }
    // Either way the program loads it at the start and says what is wrong
    // with a bad one.
    env.SWINGBY_FIELD = files.shared(name, bytes);
  }

  function start(seed) {
    again.hidden = true;
    newfield.hidden = true;
    ended = false;
    status.say('starting');
    const config = {
      arguments: params.has('planets') ? [params.get('planets')] : [],
      preRun: [(module) => {
        const env = module.ENV;
        for (const [param, name] of Object.entries(settings))
          if (params.has(param)) env[name] = params.get(param);
        if (seed !== undefined) env.SWINGBY_SEED = String(seed);
        module.addRunDependency('fields');
        files.fill(module.FS).then(() => {
          if (params.has('field') && seed === undefined) sharedfield(env);
          files.list();
          module.removeRunDependency('fields');
        });
        status.say('running');
      }],
      onRuntimeInitialized: () => pace.attach(config),
      swingbyShow: (bytes) => screen.show(bytes),
      swingbyStatus: (title, note) => {
        document.title = title;
        if (note === null) return;
        const saved = /^saved (.+)$/.exec(note);
        if (saved) files.saved(saved[1]);
        status.say(note.replace('.shared', 'shared'));
      },
      swingbyFullscreen: () => screen.fullscreen(),
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onExit: (code) => {
        ended = true;
        pace.detach();
        screen.flush();
        status.say('ended with exit status ' + code);
        document.body.dataset.exitstatus = String(code);
        again.hidden = false;
        newfield.hidden = false;
      },
    };
    window.swingby = config; // for the tests
    controls.attach(config);
    delete document.body.dataset.exitstatus;
    create(config);
    canvas.focus();
  }

  again.addEventListener('click', () => start());
  newfield.addEventListener('click', () => start(Math.floor(Math.random() * 65536)));
  document.addEventListener('keydown', (event) => {
    if (ended && document.body.dataset.exitstatus !== undefined && event.key === 'Enter' &&
        !(event.target instanceof HTMLButtonElement) && !(event.target instanceof HTMLInputElement)) {
      event.preventDefault();
      start();
    }
  });
  return start;
}
