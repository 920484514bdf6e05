// The page around the program: the canvas, the settings from the address,
// and the field files, kept in the browser's storage between visits.
//
//   swingby.html?planets=7&seed=4&speed=2000
//
// planets is the program's one argument; seed, speed, stepsperkey, keys and
// stats are the SWINGBY_* settings of the same names.
(function () {
  'use strict';
  const params = new URLSearchParams(window.location.search);
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const status = document.getElementById('status');
  const fileslist = document.getElementById('files');
  const settings = {
    seed: 'SWINGBY_SEED',
    speed: 'SWINGBY_SPEED',
    stepsperkey: 'SWINGBY_STEPS_PER_KEY',
    keys: 'SWINGBY_KEYS',
    stats: 'SWINGBY_STATS',
  };
  const folder = '/fields';
  let image = null;
  let syncing = false;
  let ended = false;

  // Whole factors only, so every pixel stays square and sharp.
  function fit() {
    const room = Math.min(window.innerWidth / 640, (window.innerHeight - 80) / 480);
    const scale = Math.max(1, Math.floor(room));
    canvas.style.width = 640 * scale + 'px';
    canvas.style.height = 480 * scale + 'px';
  }

  function listfiles() {
    fileslist.textContent = '';
    for (const name of FS.readdir(folder).sort()) {
      const path = folder + '/' + name;
      if (!FS.isFile(FS.stat(path).mode)) continue;
      const link = document.createElement('a');
      link.textContent = name;
      link.download = name;
      link.href = URL.createObjectURL(new Blob([FS.readFile(path)], {type: 'application/octet-stream'}));
      fileslist.appendChild(link);
    }
  }

  // Saves reach the browser's storage at most two seconds later.
  function sync() {
    if (syncing) return;
    syncing = true;
    FS.syncfs(false, function () {
      syncing = false;
      listfiles();
    });
  }

  function plainname(name) {
    return name.length > 0 && name.length < 160 && name !== '.' && name !== '..' && !name.includes('/');
  }

  document.addEventListener('dragover', function (event) { event.preventDefault(); });
  document.addEventListener('drop', function (event) {
    event.preventDefault();
    for (const file of event.dataTransfer.files) {
      if (!plainname(file.name)) continue;
      file.arrayBuffer().then(function (buffer) {
        FS.writeFile(folder + '/' + file.name, new Uint8Array(buffer));
        sync();
      });
    }
  });
  canvas.addEventListener('click', function () { canvas.focus(); });
  window.addEventListener('resize', fit);
  fit();
  canvas.focus();

  window.Module = {
    arguments: params.has('planets') ? [params.get('planets')] : [],
    preRun: [function () {
      const env = Module.ENV || ENV;
      for (const [param, name] of Object.entries(settings))
        if (params.has(param)) env[name] = params.get(param);
      FS.mkdir(folder);
      FS.mount(IDBFS, {}, folder);
      FS.chdir(folder);
      addRunDependency('fields');
      FS.syncfs(true, function () {
        removeRunDependency('fields');
        listfiles();
      });
      setInterval(function () { if (!ended) sync(); }, 2000);
      status.textContent = 'running';
    }],
    swingbyShow: function (bytes, width, height) {
      if (image === null) image = context.createImageData(width, height);
      image.data.set(bytes);
      context.putImageData(image, 0, 0);
    },
    swingbyStatus: function (title, note) {
      document.title = title;
      if (note !== null) status.textContent = note;
    },
    swingbyFullscreen: function () {
      if (document.fullscreenElement) document.exitFullscreen();
      else canvas.requestFullscreen();
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onExit: function (code) {
      ended = true;
      sync();
      status.textContent = 'swingby ended with exit status ' + code;
      document.body.dataset.exitstatus = String(code);
    },
  };
})();
