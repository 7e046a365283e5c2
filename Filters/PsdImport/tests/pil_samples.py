# Prints the size and band count of an image file and its samples as Pillow
# decodes them, in the file's own colour space (palette images expanded to
# RGB): the second decoder that the Photoshop tests compare with.
# Usage: pil_samples.py <file>
import sys

from PIL import Image

image = Image.open(sys.argv[1])
if image.mode == "P":
    image = image.convert("RGB")
sys.stdout.buffer.write(b"%d %d %d\n" % (image.size[0], image.size[1], len(image.getbands())))
sys.stdout.buffer.write(image.tobytes())
