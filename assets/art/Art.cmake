# The game's art (filled in below).
