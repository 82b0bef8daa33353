#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The converter's command line: --help, exit statuses, messages, and files written all or
nothing (no output and no temporary file after a failure, an earlier output untouched)."""

import os
import resource
import signal
import subprocess

import peers

EARLIER = b'an earlier output that a failed conversion must leave as it is'


def limit_file_size():
    # Writes beyond 4 KiB fail with EFBIG instead of killing the process (SIGXFSZ ignored).
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))


class ConverterCli(peers.InteropCase):

    def setUp(self):
        super().setUp()
        self.picture = self.path('.bmp')
        peers.save_rgb(self.picture, peers.rgb_picture(200, 100))  # about 60 KB as 24-bit BMP
        self.junk = self.path('.tga')
        with open(self.junk, 'wb') as f:
            f.write(b'\x00\x00')
        self.out = os.path.join(self.tmp, 'out')
        os.mkdir(self.out)
        self.earlier = os.path.join(self.out, 'earlier.pcx')
        with open(self.earlier, 'wb') as f:
            f.write(EARLIER)
        os.mkdir(os.path.join(self.out, 'folder.bmp'))

    def run_converter(self, args, preexec_fn=None, cwd=None):
        return subprocess.run([self.converter.path, *args], capture_output=True, text=True,
                              preexec_fn=preexec_fn, cwd=cwd)

    def test_help(self):
        done = self.run_converter(['--help'])
        self.assertEqual(done.returncode, 0)
        self.assertIn('Usage: vistrel-convert', done.stdout)

    def test_failures_leave_no_file_behind(self):
        missing = os.path.join(self.tmp, 'missing.bmp')

        def out(name):
            return os.path.join(self.out, name)

        cases = [
            # (what, arguments, exit status, message, run with a 4 KiB file size limit)
            ('input missing', [missing, out('new.pcx')], 1, 'missing.bmp', False),
            ('input no picture', [self.junk, out('new.bmp')], 1, '', False),
            ('input missing, earlier output', [missing, self.earlier], 1, 'missing.bmp', False),
            ('output folder missing', [self.picture, out('none/new.bmp')], 1, 'new.bmp', False),
            ('output is a folder', [self.picture, out('folder.bmp')], 1, 'folder.bmp', False),
            ('write fails midway, earlier output', [self.picture, self.earlier], 1, 'earlier.pcx', True),
            ('write fails midway', ['--bits', '32', self.picture, out('new.bmp')], 1, 'new.bmp', True),
            ('bits PCX cannot hold', ['--bits', '4', self.picture, self.earlier], 2, 'PCX', False),
            ('monochrome for TGA', ['--monochrome', self.picture, out('new.tga')], 2, '--monochrome', False),
            ('unknown option', ['--fast', self.picture, self.earlier], 2, '--fast', False),
            ('one file only', [self.picture], 2, '', False),
            ('PNG write fails midway', [self.picture, out('new.png')], 1, 'new.png', True),
            ('unknown output extension', [self.picture, out('new.webp')], 2, 'webp', False),
        ]
        before = sorted(os.listdir(self.out))
        for what, args, status, message, limited in cases:
            with self.subTest(what):
                done = self.run_converter(args, limit_file_size if limited else None)
                self.assertEqual(done.returncode, status, done.stderr)
                self.assertTrue(done.stderr.startswith('vistrel-convert: '), done.stderr)
                self.assertGreater(len(done.stderr.strip()), len('vistrel-convert:'))
                self.assertIn(message, done.stderr)
                self.assertEqual(sorted(os.listdir(self.out)), before, 'new or temporary files')
                self.assertEqual(os.listdir(out('folder.bmp')), [])
                with open(self.earlier, 'rb') as f:
                    self.assertEqual(f.read(), EARLIER, 'earlier output changed')

    def test_double_dash_ends_the_options(self):
        # (arguments, output file named after them): after "--" every argument is a file.
        cases = [
            ([self.picture, '--'], '-x.png'),
            (['--', self.picture], '--y.bmp'),
            (['--bits', '24', self.picture, '--'], '-z.tga'),
        ]
        for args, name in cases:
            with self.subTest(name):
                done = self.run_converter([*args, name], cwd=self.out)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertPixelsEqual(self.ours_rgb(os.path.join(self.out, name)),
                                       peers.pillow_rgb(self.picture), name)
        done = self.run_converter(['--', self.picture, '--help'], cwd=self.out)
        self.assertEqual(done.returncode, 2, 'an output named --help has no picture extension')

    def test_read_only_folder(self):
        if os.geteuid() == 0:
            self.skipTest('root may write to read-only folders')
        os.chmod(self.out, 0o555)
        self.addCleanup(os.chmod, self.out, 0o755)
        done = self.run_converter([self.picture, os.path.join(self.out, 'new.bmp')])
        self.assertEqual(done.returncode, 1)
        self.assertIn('new.bmp', done.stderr)
        self.assertEqual(sorted(os.listdir(self.out)), ['earlier.pcx', 'folder.bmp'])

    def test_read_only_target_is_refused(self):
        if os.geteuid() == 0:
            self.skipTest('root may write to read-only files')
        os.chmod(self.earlier, 0o444)
        done = self.run_converter([self.picture, self.earlier])
        self.assertEqual(done.returncode, 1)
        self.assertIn(f'"{self.earlier}". Permission denied', done.stderr)
        self.assertEqual(os.stat(self.earlier).st_mode & 0o777, 0o444)
        with open(self.earlier, 'rb') as f:
            self.assertEqual(f.read(), EARLIER, 'read-only output changed')
        self.assertEqual(sorted(os.listdir(self.out)), ['earlier.pcx', 'folder.bmp'])

    def test_symbolic_link_is_kept(self):
        real = os.path.join(self.tmp, 'real')
        os.mkdir(real)
        target = os.path.join(real, 'real.bmp')
        with open(target, 'wb') as f:
            f.write(EARLIER)
        link = os.path.join(self.out, 'link.bmp')
        os.symlink('../real/real.bmp', link)
        done = self.run_converter([self.picture, link])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(os.readlink(link), '../real/real.bmp')
        self.assertEqual(os.listdir(real), ['real.bmp'], 'temporary file beside the real file')
        self.assertPixelsEqual(self.ours_rgb(target), peers.pillow_rgb(self.picture), 'output')

    def test_killed_conversion_leaves_nothing(self):
        try:
            os.close(os.open(self.out, os.O_TMPFILE | os.O_WRONLY, 0o600))
        except OSError:
            self.skipTest('the file system makes no anonymous files')

        def killed_past_4k():
            # The kernel kills the converter in the middle of its write, as kill -9 would.
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

        done = self.run_converter([self.picture, self.earlier], killed_past_4k)
        self.assertEqual(done.returncode, -signal.SIGXFSZ, done.stderr)
        self.assertEqual(sorted(os.listdir(self.out)), ['earlier.pcx', 'folder.bmp'])
        with open(self.earlier, 'rb') as f:
            self.assertEqual(f.read(), EARLIER, 'earlier output changed')

    def test_success_replaces_earlier_output(self):
        # The counterpart of the failures: the same file names work when nothing is wrong.
        done = self.run_converter([self.picture, self.earlier])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, '')
        self.assertEqual(sorted(os.listdir(self.out)), ['earlier.pcx', 'folder.bmp'])
        self.assertPixelsEqual(self.ours_rgb(self.earlier), peers.pillow_rgb(self.picture), 'output')


if __name__ == '__main__':
    peers.main()
