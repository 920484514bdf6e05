// The page around the program: the canvas, the settings from the address,
// the field files (kept in the browser's storage, see storage.js) and the
// status line.
//
//   swingby.html?planets=7&seed=4&speed=2000
//   swingby.html?field=LAHIAAEAZAAyAM_6&name=myfield
//
// planets is the program's one argument; seed, speed, stepsperkey, keys and
// stats are the SWINGBY_* settings of the same names (speed as the speed
// control's first setting).  field is a field file's bytes in base64url: it
// is stored under name ("shared" without one) and the run starts with it
// loaded.
(function () {
  'use strict';
  const params = new URLSearchParams(window.location.search);
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const status = document.getElementById('status');
  const fileslist = document.getElementById('files');
  const names = document.getElementById('savednames');
  const settings = {
    seed: 'SWINGBY_SEED',
    stepsperkey: 'SWINGBY_STEPS_PER_KEY',
    keys: 'SWINGBY_KEYS',
    stats: 'SWINGBY_STATS',
  };
  const folder = '/fields';
  let image = null;
  let pending = null; // the pixels of the last frame, drawn at the next refresh
  let program = null; // the run: Emscripten's module object, with its FS
  let running = false;
  const speed = document.getElementById('speed');
  const pause = document.getElementById('pause');
  const again = document.getElementById('again');
  const newfield = document.getElementById('newfield');

  function say(text) {
    status.textContent = text;
  }

  if (window.location.protocol === 'file:') {
    say('This page cannot run from a file: serve it (make serve) and open http://127.0.0.1:8640/swingby.html');
    return;
  }
  if (typeof WebAssembly !== 'object') {
    say('This browser has no WebAssembly, which the program needs: try a current browser.');
    return;
  }

  // Whole device pixels per screen pixel from 640 CSS pixels up, so every
  // pixel is square; narrower, the canvas shrinks to the width.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === canvas;
    // The room as a width: the height allows 640 / 480 of itself.
    const room = full ? Math.min(window.innerWidth, (window.innerHeight * 640) / 480)
                      : Math.min(document.documentElement.clientWidth - 16, ((window.innerHeight - 40) * 640) / 480);
    if (room < 640 && !full) {
      canvas.style.width = '100%';
      canvas.style.height = 'auto';
      return;
    }
    const factor = Math.max(1, Math.floor((room * ratio) / 640));
    canvas.style.width = (640 * factor) / ratio + 'px';
    canvas.style.height = (480 * factor) / ratio + 'px';
  }

  // The field file rules the program has: what is wrong with bytes, or null.
  function fieldproblem(bytes) {
    if (bytes.length < 6) return 'it is ' + bytes.length + ' bytes long; a field file has at least 6';
    const count = (bytes[4] | (bytes[5] << 8)) << 16 >> 16;
    if (count > 20) return 'it claims ' + count + ' planets; a field holds at most 20';
    const need = count > 0 ? 6 + 6 * count : 6;
    if (bytes.length < need)
      return 'it is cut short: ' + bytes.length + ' bytes, where ' + count + ' planets take ' + need;
    return null;
  }

  function plainname(name) {
    return name.length > 0 && name.length < 160 && name !== '.' && name !== '..' && !name.includes('/');
  }

  function base64url(bytes) {
    return btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function frombase64url(text) {
    const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(plain, (c) => c.charCodeAt(0));
  }

  function listfiles() {
    if (program === null) return;
    const FS = program.FS;
    fileslist.textContent = '';
    names.textContent = '';
    for (const name of FS.readdir(folder).sort()) {
      const path = folder + '/' + name;
      if (name.startsWith('.') || !FS.isFile(FS.stat(path).mode)) continue;
      const bytes = FS.readFile(path);
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.textContent = name;
      link.download = name;
      link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      const share = document.createElement('button');
      share.type = 'button';
      share.textContent = 'link';
      share.setAttribute('aria-label', 'Copy a link to ' + name);
      share.addEventListener('click', function () {
        const url = new URL(window.location.href);
        url.search = '?field=' + base64url(bytes) + '&name=' + encodeURIComponent(name);
        const done = function () { say('copied a link to ' + name); };
        if (navigator.clipboard) navigator.clipboard.writeText(url.href).then(done, function () { say(url.href); });
        else say(url.href);
      });
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = 'delete';
      remove.setAttribute('aria-label', 'Delete ' + name);
      remove.addEventListener('click', function () { deletefile(name, bytes); });
      item.append(link, share, remove);
      fileslist.appendChild(item);
      const option = document.createElement('option');
      option.value = name;
      names.appendChild(option);
    }
  }

  // Deleted on the user's word, with a way back for a while.
  function deletefile(name, bytes) {
    const FS = program.FS;
    FS.unlink(folder + '/' + name);
    fieldstore.remove(name);
    listfiles();
    say('deleted ' + name + ' ');
    const undo = document.createElement('button');
    undo.type = 'button';
    undo.textContent = 'undo';
    undo.addEventListener('click', function () {
      FS.writeFile(folder + '/' + name, bytes);
      fieldstore.put(name, bytes).then(function () { listfiles(); say('kept ' + name); });
    });
    status.appendChild(undo);
  }

  // A save of the program's reaches the storage at once.
  function keepsaved(name) {
    const FS = program.FS;
    const bytes = FS.readFile(folder + '/' + name);
    fieldstore.put(name, bytes).then(function (stored) {
      if (stored !== name) {
        FS.writeFile(folder + '/' + stored, bytes);
        say('saved ' + name + ', kept as ' + stored + ': another tab saved ' + name + ' too');
      }
      listfiles();
    }, function (error) { say('cannot keep ' + name + ' in the browser: ' + error); });
  }

  document.addEventListener('dragover', function (event) { event.preventDefault(); });
  document.addEventListener('drop', function (event) {
    event.preventDefault();
    for (const file of event.dataTransfer.files) {
      if (!plainname(file.name)) {
        say('cannot store ' + file.name + ': a name may not hold "/" or be "." or ".."');
        continue;
      }
      file.arrayBuffer().then(function (buffer) {
        const FS = program.FS;
        const bytes = new Uint8Array(buffer);
        const problem = fieldproblem(bytes);
        if (problem !== null) {
          say('cannot store ' + file.name + ': ' + problem);
          return;
        }
        FS.writeFile(folder + '/' + file.name, bytes);
        fieldstore.put(file.name, bytes).then(function (stored) {
          if (stored !== file.name) FS.writeFile(folder + '/' + stored, bytes);
          listfiles();
          say('stored ' + stored);
        });
      });
    }
  });
  canvas.addEventListener('click', function () { canvas.focus(); });
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit); // a whole factor there too
  fit();
  controls.start(canvas);
  canvas.focus();

  // Another tab's saves, to list and to load.
  fieldstore.watch(function (name, bytes) {
    if (program === null) return;
    const FS = program.FS;
    if (bytes === null) {
      try { FS.unlink(folder + '/' + name); } catch (e) { /* not here */ }
    } else {
      FS.writeFile(folder + '/' + name, bytes);
    }
    listfiles();
  });

  function draw() {
    if (pending === null) return;
    if (image === null) image = context.createImageData(640, 480);
    image.data.set(pending);
    pending = null;
    context.putImageData(image, 0, 0);
  }

  // The pace the page asks for; paused by the button or a hidden tab.
  function pacenow() {
    if (program === null || !running || typeof program._webpace !== 'function') return;
    program._webpace(Number(speed.value), pause.getAttribute('aria-pressed') === 'true' || document.hidden ? 1 : 0);
  }
  if (params.has('speed')) {
    const asked = String(Math.max(0, Math.floor(Number(params.get('speed')) || 0)));
    if (![...speed.options].some((o) => o.value === asked)) {
      const option = document.createElement('option');
      option.value = asked;
      option.textContent = Number(asked).toLocaleString('en') + ' steps a second';
      speed.appendChild(option);
    }
    speed.value = asked;
  }
  speed.addEventListener('change', pacenow);
  pause.addEventListener('click', function () {
    const paused = pause.getAttribute('aria-pressed') !== 'true';
    pause.setAttribute('aria-pressed', String(paused));
    pause.textContent = paused ? 'go on' : 'pause';
    pacenow();
    canvas.focus();
  });
  document.addEventListener('visibilitychange', pacenow);

  // A run of the program, with the address's settings (and another seed
  // for a new field).  Field files come from the browser's storage each time.
  function startrun(seed) {
    again.hidden = true;
    newfield.hidden = true;
    say('starting');
    const config = {
      arguments: params.has('planets') ? [params.get('planets')] : [],
      preRun: [function (module) {
        const FS = module.FS;
        const env = module.ENV;
        for (const [param, name] of Object.entries(settings))
          if (params.has(param)) env[name] = params.get(param);
        if (seed !== undefined) env.SWINGBY_SEED = String(seed);
        FS.mkdir(folder);
        FS.chdir(folder);
        module.addRunDependency('fields');
        fieldstore.all().then(function (files) {
          for (const [name, bytes] of files) FS.writeFile(folder + '/' + name, bytes);
        }, function (error) {
          say('the browser keeps no files for this page: ' + error);
        }).then(function () {
          if (params.has('field') && seed === undefined) {
            const name = params.has('name') && plainname(params.get('name')) ? params.get('name') : 'shared';
            let bytes;
            try {
              bytes = frombase64url(params.get('field'));
            } catch (e) {
              bytes = new Uint8Array(0);
            }
            // Stored only when it is a field; either way the program loads
            // it at the start and says what is wrong with a bad one.
            if (fieldproblem(bytes) === null) {
              FS.writeFile(folder + '/' + name, bytes);
              fieldstore.put(name, bytes);
            } else {
              FS.writeFile(folder + '/.shared', bytes);
            }
            env.SWINGBY_FIELD = fieldproblem(bytes) === null ? name : '.shared';
          }
          listfiles();
          module.removeRunDependency('fields');
        });
        say('running');
      }],
      onRuntimeInitialized: function () {
        running = true;
        pacenow();
      },
      swingbyShow: function (bytes) {
        if (pending === null) window.requestAnimationFrame(draw);
        pending = bytes.slice();
      },
      swingbyStatus: function (title, note) {
        document.title = title;
        if (note === null) return;
        const saved = /^saved (.+)$/.exec(note);
        if (saved) keepsaved(saved[1]);
        say(note.replace('.shared', 'shared'));
      },
      swingbyFullscreen: function () {
        if (document.fullscreenElement) document.exitFullscreen();
        else canvas.requestFullscreen();
      },
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      onExit: function (code) {
        running = false;
        draw();
        say('ended with exit status ' + code);
        document.body.dataset.exitstatus = String(code);
        again.hidden = false;
        newfield.hidden = false;
      },
    };
    program = config;
    window.swingby = config; // for the tests
    controls.attach(config);
    delete document.body.dataset.exitstatus;
    createswingby(config);
    canvas.focus();
  }

  again.addEventListener('click', function () { startrun(); });
  newfield.addEventListener('click', function () { startrun(Math.floor(Math.random() * 65536)); });
  document.addEventListener('keydown', function (event) {
    if (!running && program !== null && event.key === 'Enter' && document.body.dataset.exitstatus !== undefined &&
        !(event.target instanceof HTMLButtonElement) && !(event.target instanceof HTMLInputElement)) {
      event.preventDefault();
      startrun();
    }
  });
  window.addEventListener('load', function () { startrun(); });
})();
