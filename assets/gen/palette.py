"""The game's colours: one warm palette for the cat, the salon and the tools."""
from canvas import hexc

FUR = hexc('#FFB36A')
FUR_STRIPE = hexc('#E98A3C')
CREAM = hexc('#FFF2DF')
NOSE = hexc('#FF8FA8')
INNER_EAR = hexc('#FFB3C4')
BLUSH = hexc('#FF7A9C', 0.45)

# Colour 1 is the cat's own ginger; 2 to 8 are the dyes of the colour panel.
HAIR = [hexc(c) for c in ('#E57A35', '#FF74B2', '#4DB2FF', '#9B6BFF', '#4FCB7A', '#EE4848', '#FFD23F',
                          '#3D4170')]
HAIR_NAMES = ['ginger', 'pink', 'blue', 'purple', 'green', 'red', 'yellow', 'midnight']

# Tools and furniture.
PINK = hexc('#FF7FB0')
PINK_D = hexc('#E2558F')
MINT = hexc('#6FD6C0')
SKY = hexc('#7CC8FF')
LILAC = hexc('#B79CFF')
LEMON = hexc('#FFE066')
CORAL = hexc('#FF8A6B')
STEEL = hexc('#C9D3E0')
STEEL_D = hexc('#8592A6')
WOOD = hexc('#C98A55')
WOOD_L = hexc('#E8B27E')
GOLD = hexc('#FFC94A')
GOLD_D = hexc('#D99A1E')
