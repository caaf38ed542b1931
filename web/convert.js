// The page's "Convert" section: drevin's palette and scenario converters,
// the command line's own code in a module of its own (drevin_tool.js),
// loaded the first time a file is converted. A made file is downloaded, or
// a made game palette goes into the game folder as an added file does.
'use strict';

(() => {
    const $ = id => document.getElementById(id);
    // What each choice makes: the command's words for an input and an output
    // path, the output's name from the input's stem, and whether it is a
    // game file that may go into the folder.
    const CHOICES = {
        pal: { words: (i, o) => ['pal', 'import', i, '-o', o], name: s => dosStem(s) + '.PAL', gameFile: true },
        gpl: { words: (i, o) => ['pal', 'export', i, '--to', 'gpl', '-o', o], name: s => s + '.gpl' },
        jasc: { words: (i, o) => ['pal', 'export', i, '--to', 'jasc', '-o', o], name: s => s + '-jasc.pal' },
        act: { words: (i, o) => ['pal', 'export', i, '--to', 'act', '-o', o], name: s => s + '.act' },
        'paint.net': { words: (i, o) => ['pal', 'export', i, '--to', 'paint.net', '-o', o], name: s => s + '-paint.net.txt' },
        hex: { words: (i, o) => ['pal', 'export', i, '--to', 'hex', '-o', o], name: s => s + '.txt' },
        swatches: { words: (i, o) => ['pal', 'export', i, '--to', 'png', '-o', o], name: s => s + '-swatches.png' },
        render: { words: (i, o) => ['sen', 'render', i, '-o', o], name: s => s + '.png' },
    };
    // A stem the DOS programs can list: up to 8 of A-Z, 0-9, - and _.
    function dosStem(stem) {
        return (stem.toUpperCase().replace(/[^A-Z0-9_-]/g, '').slice(0, 8)) || 'IMPORTED';
    }

    let tool = null;
    function loadScript(src) {
        return new Promise((resolve, reject) => {
            const s = document.createElement('script');
            s.src = src; s.onload = resolve; s.onerror = () => reject(new Error('cannot load ' + src));
            document.head.appendChild(s);
        });
    }
    async function loadTool() {
        if (tool) return tool;
        if (!window.pako) await loadScript('pako_deflate.min.js');
        if (!window.create_drevin_tool) await loadScript('drevin_tool.js');
        // libpng's zlib settings: level 6, 8 for memory, the default strategy.
        const deflate = (bytes, windowBits) => window.pako.deflate(bytes, { level: 6, windowBits, memLevel: 8, strategy: 0 });
        tool = await window.create_drevin_tool({ drevinDeflate: deflate, print: () => {}, printErr: () => {} });
        return tool;
    }

    // Runs the tool's words in a folder of its own holding `inputs` (name to
    // bytes); the output is the file "out" there.
    let runs = 0;
    async function runTool(inputs, words) {
        const t = await loadTool(), fs = t.FS, dir = '/convert' + runs++;
        fs.mkdir(dir, 0o755);
        for (const [name, bytes] of Object.entries(inputs)) fs.writeFile(dir + '/' + name, bytes);
        const text = new TextEncoder().encode(words(dir + '/').join('\n') + '\0'), at = t._malloc(text.length);
        let status;
        try {
            t.HEAPU8.set(text, at);
            status = t._web_convert(at);
        } finally {
            t._free(at);
        }
        const report = t.UTF8ToString(t._web_convert_err()).trim();
        const output = status === 0 && fs.analyzePath(dir + '/out').exists ? fs.readFile(dir + '/out') : null;
        for (const name of fs.readdir(dir)) if (name !== '.' && name !== '..') fs.unlink(dir + '/' + name);
        fs.rmdir(dir);
        // The module's paths in its messages are the user's file names.
        return { status, bytes: output, report: report.split(dir + '/').join('') };
    }

    // One conversion: the input under its own name (the .gpl export names
    // the palette after it).
    async function convert(choice, fileName, bytes) {
        const safeName = fileName.replace(/[/\\\0]/g, '_').replace(/^\.+$/, 'file') || 'file';
        const stem = safeName.replace(/\.[^.]*$/, '') || 'file';
        const result = await runTool({ [safeName]: bytes }, d => CHOICES[choice].words(d + safeName, d + 'out'));
        return { ...result, name: CHOICES[choice].name(stem) };
    }

    // A scenario's pit as sen render (and sen gallery) draws it, in the
    // folder's palette when it has one: the folder panel's thumbnails.
    async function renderPit(scenario, palette) {
        const inputs = palette ? { 'LEVEL.SEN': scenario, 'DREVIN.PAL': palette } : { 'LEVEL.SEN': scenario };
        const words = d => ['sen', 'render', d + 'LEVEL.SEN', ...(palette ? ['--palette', d + 'DREVIN.PAL'] : []), '-o', d + 'out'];
        return (await runTool(inputs, words)).bytes;
    }

    function download(name, bytes) {
        const url = URL.createObjectURL(new Blob([bytes]));
        const a = document.createElement('a');
        a.href = url; a.download = name;
        document.body.appendChild(a); a.click(); a.remove();
        setTimeout(() => URL.revokeObjectURL(url), 1000);
    }

    function say(text) { $('convert-message').textContent = text; }

    async function convertChosen(file) {
        const choice = $('convert-to').value;
        say('Converting ' + file.name + '…');
        const result = await convert(choice, file.name, new Uint8Array(await file.arrayBuffer()));
        if (!result.bytes) {
            say(file.name + ' was not converted: ' + (result.report || 'status ' + result.status));
            return;
        }
        const note = result.report ? ' (' + result.report + ')' : '';
        if (CHOICES[choice].gameFile && $('convert-into-folder').checked && window.drevin && window.drevin.addFiles) {
            await window.drevin.addFiles([new File([result.bytes], result.name)]);
            say('Made ' + result.name + ' into the game folder' + note + '.');
        } else {
            download(result.name, result.bytes);
            say('Made ' + result.name + ' (' + result.bytes.length + ' bytes)' + note + '.');
        }
    }

    $('convert-file').addEventListener('change', e => {
        const file = e.target.files[0];
        e.target.value = '';
        if (file) convertChosen(file).catch(error => say('The converter could not run: ' + (error && error.message || error)));
    });
    const intoFolder = () => { $('convert-into-folder-label').hidden = !CHOICES[$('convert-to').value].gameFile; };
    $('convert-to').addEventListener('change', intoFolder);
    intoFolder();

    window.drevinConvert = { convert, renderPit };
})();
