# Prints the size of an image file and its pixels as RGBA as Pillow decodes
# them: the second decoder that the bitmap filter's tests compare with.
# Usage: pil_decode.py <file>
import sys

from PIL import Image

image = Image.open(sys.argv[1])
pixels = image.convert("RGBA")
sys.stdout.buffer.write(b"%d %d\n" % pixels.size)
sys.stdout.buffer.write(pixels.tobytes())
