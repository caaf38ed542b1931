// A page opened with ?script=ADDRESS runs that script headless, as the
// native program does with --headless --script. The address must be of the
// page's own site (another site's script is never fetched, nor one a
// redirect leads to), and the script works on a throwaway copy of the game
// folder unless the person agrees to let it change the stored folder.

const LARGEST_SCRIPT = 4 << 20;

// { url } or { refusal }.
export function scriptAddress(value, here) {
    let url;
    try {
        url = new URL(value, here.href);
    } catch {
        return { refusal: 'The address asks to run a script, but "' + value + '" is not an address: nothing was run.' };
    }
    if (url.origin !== here.origin) {
        return { refusal: 'The address asks to run a script from ' + url.origin +
                          ', another site: only scripts from this page\'s own site are run, and nothing was.' };
    }
    return { url };
}

// The script's bytes; throws with the reason.
export async function fetchScript(url) {
    const response = await fetch(url, { credentials: 'same-origin', redirect: 'error', cache: 'no-store' });
    if (!response.ok) throw new Error('cannot fetch the script ' + url.pathname + ' (' + response.status + ')');
    const bytes = new Uint8Array(await response.arrayBuffer());
    if (bytes.length > LARGEST_SCRIPT) throw new Error('the script ' + url.pathname + ' is larger than 4 MiB');
    return bytes;
}

// True when the person lets the script work on the stored folder.
export function mayChangeStoredFolder(url, programTitle) {
    return confirm('This address runs the script ' + url.pathname + ' in ' + programTitle +
                   '. A script types and clicks into the program, and the program can save, replace and remove ' +
                   'files of the game folder.\n\nOK: run it on your stored game folder; what it saves stays there.\n' +
                   'Cancel: run it on a throwaway copy; your stored folder is not touched.');
}
