"""Picture boxes that the X server draws: tst_boxes moves them over a label, an image and each
other on a real X server, at the scales 1 and 2, and compares the window on the screen with the
window painted without them and the boxes laid on it."""

import os
import subprocess

import xsession


def test_boxes(s, binary):
    for scale in ("1", "2"):
        out = os.path.join(s.outdir, f"scale_{scale}")
        os.makedirs(out, exist_ok=True)
        env = dict(s.env, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=scale, BOXES_OUT=out, LC_ALL="C.UTF-8")
        done = subprocess.run([binary], env=env, capture_output=True, text=True, timeout=120)
        s.say(f"tst_boxes at scale {scale}:\n{done.stdout}{done.stderr}")
        assert done.returncode == 0, f"tst_boxes failed at scale {scale}:\n{done.stdout}{done.stderr}"


if __name__ == "__main__":
    xsession.main(test_boxes, session_class=lambda outdir: xsession.XSession(outdir, (1600, 1200)))
