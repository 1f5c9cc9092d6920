"""Picture boxes that the display server draws: tst_boxes moves them over a label, an image and
each other on a real X server, at the scales 1 and 2, then on weston (its output scaled by 1 and
2, and by 1 with the toolkit's own factor of 1.5), and compares the window on the screen with the
window painted without them and the boxes laid on it."""

import os
import subprocess

import wayland
import x11


def test_boxes(s, binary):
    for scale in ("1", "2"):
        out = os.path.join(s.outdir, f"scale_{scale}")
        os.makedirs(out, exist_ok=True)
        env = dict(s.env, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=scale, BOXES_OUT=out, LC_ALL="C.UTF-8")
        done = subprocess.run([binary], env=env, capture_output=True, text=True, timeout=120)
        s.say(f"tst_boxes at scale {scale}:\n{done.stdout}{done.stderr}")
        assert done.returncode == 0, f"tst_boxes failed at scale {scale}:\n{done.stdout}{done.stderr}"
    for output, factor in (("1", "1"), ("2", "1"), ("1", "1.5")):
        out = os.path.join(s.outdir, f"wayland_{output}_{factor}")
        os.makedirs(out, exist_ok=True)
        kind = type("Scaled", (wayland.WestonSession,),
                    {"CONFIG": wayland.WestonSession.CONFIG + f"[output]\nname=screen0\nscale={output}\n"})
        w = kind(os.path.join(out, "session"))
        try:
            env = dict(w.program_env, QT_QPA_PLATFORM="wayland", QT_SCALE_FACTOR=factor, BOXES_OUT=out,
                       BOXES_X_DISPLAY=w.env["DISPLAY"], LC_ALL="C.UTF-8")
            done = subprocess.run([binary], env=env, capture_output=True, text=True, timeout=120)
        finally:
            w.close()
        s.say(f"tst_boxes on weston, output scale {output}, factor {factor}:\n{done.stdout}{done.stderr}")
        assert done.returncode == 0, \
            f"tst_boxes failed on weston, output scale {output}, factor {factor}:\n{done.stdout}{done.stderr}"


if __name__ == "__main__":
    x11.main(test_boxes, session_class=lambda outdir: x11.X11Session(outdir, (1600, 1200)))
