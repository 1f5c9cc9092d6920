"""Picture boxes that the display server draws: tst_boxes moves them over a label, an image and
each other on a real X server, at the scales 1 and 2, then on weston (its output scaled by 1 and
2, and by 1 with the toolkit's own factor of 1.5), and compares the window on the screen with the
window painted without them and the boxes laid on it."""

import os

import session
import wayland
import x11


def run_boxes(s, binary, where, env):
    """Runs tst_boxes in the session, with variables of its own, to its end; `where` says where in
    the failure's message."""
    s.start(binary, env=dict(env, LC_ALL="C.UTF-8"))
    status = s.exit_status(120)
    said = s.said()
    s.say(f"tst_boxes {where}:\n{said}")
    assert status is not None, f"tst_boxes did not end within 120 s {where}:\n{said}"
    assert status == 0, f"tst_boxes failed {where}:\n{said}"
    return said


def on_weston(w, binary, out, output, factor):
    return run_boxes(w, binary, f"on weston, output scale {output}, factor {factor}",
                     {"QT_QPA_PLATFORM": "wayland", "QT_SCALE_FACTOR": factor, "BOXES_OUT": out,
                      "BOXES_X_DISPLAY": w.env["DISPLAY"]})


def test_boxes(s, binary):
    for scale in ("1", "2"):
        out = os.path.join(s.outdir, f"scale_{scale}")
        os.makedirs(out, exist_ok=True)
        run_boxes(s, binary, f"at scale {scale}", {"QT_QPA_PLATFORM": "xcb", "QT_SCALE_FACTOR": scale, "BOXES_OUT": out})
    for output, factor in (("1", "1"), ("2", "1"), ("1", "1.5")):
        out = os.path.join(s.outdir, f"wayland_{output}_{factor}")
        os.makedirs(out, exist_ok=True)
        said = session.in_session(lambda outdir: wayland.WestonSession(outdir, output_scale=output),
                                  os.path.join(out, "session"), on_weston, binary, out, output, factor)
        s.say(f"tst_boxes on weston, output scale {output}, factor {factor}:\n{said}")


if __name__ == "__main__":
    x11.main(test_boxes, session_class=lambda outdir: x11.X11Session(outdir, (1600, 1200)))
