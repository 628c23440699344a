#!/usr/bin/env python3
"""Write the demo project HILLTOP HOUSE: DEMO.PRT (the scheduler's print file)
and DEMO.STA (the status file with the header line and the colours).

The schedule is a fictional house built in the 1987 season. The report was
printed on Friday 06/12/87 after work, so everything up to that evening is
either finished or in process; the demo is meant to be watched with the clock
set near 06/15/87, which makes a few in-process activities over-due.

Usage: python3 make_demo.py [OUTPUT_DIR]   (default: the folder of this script)
The output is the same on every run; the script checks its own output at the end.
"""

import datetime
import os
import re
import sys

STATUS = datetime.datetime(1987, 6, 12, 17, 0)   # "as of" time of the report
YEAR = 1987
HOLIDAYS = {datetime.date(1987, 5, 25), datetime.date(1987, 7, 3),
            datetime.date(1987, 9, 7)}
PROJECT = "HILLTOP HOUSE - CONSTRUCTION SCHEDULE"
RUN_STAMP = "STATUS 06/12/87 17:00"


# --------------------------------------------------------------------------
# The schedule. One entry per job page: (job name, [activities]).
# An activity: (name, description, start "MM/DD", workdays, options).
# workdays 0 is a milestone. Options (all optional):
#   st/ft  start and finish time (default 08:00 / 17:00; 12:00 for milestones)
#   state  "late"  in process although its finish has passed (over-due)
#          "wait"  planned although its start has passed (not begun yet)
#          "done"  a milestone that is ticked off as finished
#   c      colour column character        r  reference flag character
#   res    [(resource, units), ...]       more  text beyond column 108
# --------------------------------------------------------------------------

CARP, LAB, OPER = "CARPENTERS", "LABORERS", "EQUIP OPERATORS"
ELEC, PLUM, HVAC = "ELECTRICIANS", "PLUMBERS", "HVAC MECHANICS"
ROOF, MASN, INSU = "ROOFERS", "MASONS", "INSULATORS"
DRYW, PNTR, FLOR = "DRYWALL CREW", "PAINTERS", "FLOORING CREW"
LAND = "LANDSCAPERS"
HOE, CRANE, DUMP = "BACKHOE", "CRANE", "DUMPSTERS"
INSP = "BLDG INSPECTOR"

OWNER = "N"    # colour column: yellow (low four bits 14) for the owner's items
CRIT = "L"     # light red (12): on the critical path
INSPC = "K"    # light cyan (11): inspections
GREEN = "2"    # green: site and planting work

JOBS = [
    ("PERMITS AND DESIGN", [
        ("FINAL DRAWINGS", "Architect issues construction set, 14 sheets, rev C",
         "02/16", 8, {}),
        ("PERMIT APPLIC.", "Application with site plan and energy calcs to town",
         "02/23", 4, {}),
        ("BUILDING PERMIT", "Permit B-87-0311 issued, posted at the site entrance",
         "03/02", 0, {"state": "done", "r": "*"}),
        ("SOIL TEST", "Two borings at footprint corners, lab report to follow",
         "03/02", 3, {"r": "N", "res": [(HOE, 1)]}),
        ("SURVEY & STAKE", "Corners and offsets staked, benchmark on the oak",
         "03/04", 2, {}),
    ]),
    ("SITE PREPARATION", [
        ("DUMPSTER RENT", "30-yard container on site for the whole job",
         "03/05", 145, {"res": [(DUMP, 1)]}),
        ("CLEAR AND GRUB", "Remove brush and six trees inside the limit of work",
         "03/05", 3, {"c": GREEN, "res": [(LAB, 3), (HOE, 1), (OPER, 1)]}),
        ("TEMP POWER", "Temporary service pole and meter, utility hook-up",
         "03/06", 1, {"res": [(ELEC, 1)]}),
        ("SILT FENCE", "Silt fence along the lower edge and the drainage swale",
         "03/09", 1, {"c": GREEN, "res": [(LAB, 2)]}),
        ("CONSTR ENTRANCE", "Crushed stone pad at the road, 50 ft by 12 ft",
         "03/10", 2, {"res": [(LAB, 2), (HOE, 1), (OPER, 1)]}),
    ]),
    ("EXCAVATION", [
        ("ROUGH GRADING", "Strip topsoil, stockpile on the west side",
         "03/12", 2, {"res": [(OPER, 1), (HOE, 1)]}),
        ("DIG BASEMENT", "Excavate to 8 ft 6 in below grade, 36 by 28 ft",
         "03/16", 4, {"c": CRIT, "res": [(OPER, 2), (HOE, 1), (LAB, 2)]}),
        ("ROCK REMOVAL", "Ledge at the north-east corner, hammer and haul away",
         "03/20", 2, {"r": "C", "res": [(OPER, 1), (HOE, 1)]}),
        ("FOOTING TRENCH", "Trim trenches for footings and the garage frost wall",
         "03/24", 1, {"res": [(LAB, 3), (HOE, 1), (OPER, 1)]}),
    ]),
    ("FOUNDATIONS", [
        ("FORM FOOTINGS", "Form and set rebar for 20 in by 10 in footings",
         "03/25", 3, {"c": CRIT, "res": [(CARP, 3), (LAB, 2)]}),
        ("FOOTING INSP.", "Town inspector checks forms and steel before pour",
         "03/30", 0, {"c": INSPC, "st": "10:00", "ft": "10:00",
                      "res": [(INSP, 1)]}),
        ("POUR FOOTINGS", "9 yards, 3000 psi, pump truck not needed",
         "03/31", 1, {"res": [(LAB, 4)]}),
        ("FORM WALLS", "8 ft walls, 10 in thick, window bucks for 3 windows",
         "04/01", 5, {"c": CRIT, "res": [(CARP, 4), (LAB, 2)]}),
        ("POUR WALLS", "32 yards with a boom pump, vibrate in 2 ft lifts",
         "04/08", 1, {"res": [(LAB, 5)]}),
        ("STRIP FORMS", "Strip, clean and return rented wall forms",
         "04/10", 2, {"res": [(CARP, 2), (LAB, 2)]}),
        ("DAMPPROOFING", "Asphalt coating and footing drain with filter fabric",
         "04/14", 2, {"res": [(LAB, 2)]}),
        ("BACKFILL", "Backfill in lifts after the first floor deck is on",
         "04/16", 2, {"r": "N", "res": [(OPER, 1), (HOE, 1), (LAB, 1)]}),
    ]),
    ("UNDERGROUND PLUMBING", [
        ("SEWER LATERAL", "4 in PVC to the street, cleanout at the property line",
         "04/13", 2, {"res": [(PLUM, 2), (HOE, 1), (OPER, 1)]}),
        ("UNDERSLAB PIPE", "Floor drain, ejector pit and future bath rough-in",
         "04/15", 3, {"res": [(PLUM, 2)]}),
        ("UNDERGRND INSP.", "Water test of the underslab piping",
         "04/20", 0, {"c": INSPC, "st": "09:00", "ft": "09:00",
                      "res": [(INSP, 1)]}),
    ]),
    ("SLAB AND FLATWORK", [
        ("GRAVEL BASE", "4 in crushed stone, compacted",
         "04/21", 1, {"res": [(LAB, 3), (OPER, 1)]}),
        ("VAPOR BARRIER", "6 mil poly, taped seams, 2 in rigid foam at edges",
         "04/22", 1, {"res": [(LAB, 2)]}),
        ("BASEMENT SLAB", "4 in slab, power trowel finish",
         "04/23", 1, {"res": [(LAB, 5)]}),
        ("GARAGE SLAB", "5 in slab with 6x6 mesh, pitched to the door",
         "04/27", 2, {"res": [(LAB, 4)]}),
    ]),
    ("FRAMING - FLOOR SYSTEM", [
        ("SILL PLATES", "Sill seal, treated 2x6 plates on anchor bolts",
         "04/24", 1, {"c": CRIT, "res": [(CARP, 3)]}),
        ("FLOOR JOISTS", "2x10 joists at 16 in, steel beam on two columns",
         "04/27", 3, {"c": CRIT, "res": [(CARP, 4)]}),
        ("SUBFLOOR", "3/4 in tongue and groove, glued and nailed",
         "04/30", 2, {"res": [(CARP, 4)]}),
    ]),
    ("FRAMING - WALLS", [
        ("1ST FLOOR WALLS", "Exterior 2x6 and interior 2x4 walls, headers per plan",
         "05/04", 5, {"c": CRIT, "res": [(CARP, 5)]}),
        ("2ND FLOOR DECK", "2x10 joists, stair opening, subfloor",
         "05/11", 4, {"res": [(CARP, 5)]}),
        ("2ND FLOOR WALLS", "Walls, knee walls at the dormers, top plates",
         "05/15", 5, {"c": CRIT, "res": [(CARP, 5)]}),
        ("WALL SHEATHING", "1/2 in plywood, window and door openings cut out",
         "05/19", 6, {"res": [(CARP, 2), (LAB, 2)]}),
        ("BLOCKING", "Blocking for cabinets, grab bars and the stair rail",
         "06/08", 6, {"r": "*", "res": [(CARP, 1)]}),
    ]),
    ("FRAMING - ROOF", [
        ("ROOF TRUSSES", "Set 26 trusses with the crane, brace per drawing T-1",
         "05/26", 3, {"c": CRIT, "res": [(CARP, 5), (CRANE, 1), (OPER, 1)]}),
        ("ROOF SHEATHING", "5/8 in plywood with clips, valleys doubled",
         "05/29", 3, {"res": [(CARP, 4)]}),
        ("DORMERS", "Two shed dormers on the south side",
         "06/03", 6, {"state": "late", "r": "*", "res": [(CARP, 3)],
                      "more": "LVL headers late: supplier promised 06/16, "
                              "crew moved to fascia meanwhile; see PO 4471 and "
                              "the superintendent's log of 06/10"}),
        ("FASCIA & SOFFIT", "Primed pine fascia, vented aluminium soffit",
         "06/11", 4, {"res": [(CARP, 2)]}),
    ]),
    ("ROOFING", [
        ("DRIP EDGE/FELT", "Drip edge, ice shield at eaves and valleys, 15 lb felt",
         "06/04", 2, {"res": [(ROOF, 3)]}),
        ("SHINGLES", "Architectural shingles, weathered wood, 24 squares",
         "06/08", 5, {"state": "late", "c": CRIT, "r": "A",
                      "res": [(ROOF, 4)]}),
        ("FLASHING", "Step flashing at the dormers, chimney counterflashing",
         "06/10", 3, {"state": "late", "res": [(ROOF, 2)]}),
        ("RIDGE VENT", "Shingle-over ridge vent, full length",
         "06/15", 1, {"res": [(ROOF, 2)]}),
    ]),
    ("WINDOWS AND EXTERIOR DOORS", [
        ("WINDOWS ARRIVE", "17 double-hung units and 2 casements delivered",
         "05/28", 0, {"st": "07:30", "ft": "07:30"}),
        ("INSTALL WINDOWS", "Set, flash and shim all windows, foam the gaps",
         "06/01", 5, {"res": [(CARP, 2)]}),
        ("EXTERIOR DOORS", "Front door with sidelights, rear and garage entry",
         "06/08", 2, {"res": [(CARP, 2)]}),
        ("SKYLIGHTS", "Two fixed skylights over the upstairs hall",
         "06/10", 2, {"state": "late", "r": "A", "res": [(CARP, 1)]}),
        ("GARAGE DOOR", "16 ft insulated door with opener, by supplier",
         "06/22", 1, {}),
    ]),
    ("PLUMBING ROUGH-IN", [
        ("DWV PIPING", "Drain, waste and vent piping, two baths and kitchen",
         "06/08", 4, {"res": [(PLUM, 2)]}),
        ("WATER SUPPLY", "Copper supply lines, manifold in the basement",
         "06/10", 4, {"res": [(PLUM, 2)]}),
        ("TUB & SHOWER", "Set the tub and shower base before the walls close",
         "06/12", 2, {"r": "*", "res": [(PLUM, 1)]}),
        ("GAS LINE", "Black iron gas line to furnace, range and dryer",
         "06/17", 2, {"res": [(PLUM, 1)]}),
        ("PRESSURE TEST", "Air test of DWV and supply for the inspector",
         "06/19", 0, {"st": "08:00", "ft": "08:00"}),
    ]),
    ("ELECTRICAL ROUGH-IN", [
        ("SERVICE PANEL", "200 A panel, meter socket and ground rods",
         "06/09", 2, {"res": [(ELEC, 2)]}),
        ("BOXES & WIRING", "Boxes, home runs and circuits per the lighting plan",
         "06/11", 7, {"res": [(ELEC, 3)]}),
        ("LOW VOLTAGE", "Phone, cable TV and doorbell wiring",
         "06/18", 3, {"r": "N", "res": [(ELEC, 1)]}),
        ("SMOKE DETECTORS", "Interconnected detectors on every floor",
         "06/23", 1, {"res": [(ELEC, 1)]}),
    ]),
    ("HVAC ROUGH-IN", [
        ("FURNACE SET", "Gas furnace on its pad, condensate to the floor drain",
         "06/10", 1, {"state": "wait", "r": "A", "res": [(HVAC, 2)]}),
        ("DUCTWORK", "Trunk lines, flex runs and boots for 11 registers",
         "06/15", 6, {"res": [(HVAC, 3)]}),
        ("FLUE & VENTS", "B-vent through the roof, bath fans to the outside",
         "06/23", 2, {"res": [(HVAC, 2)]}),
    ]),
    ("INSPECTIONS", [
        ("FOUNDATION INSP", "Foundation walls and damp-proofing before backfill",
         "04/15", 1, {"c": INSPC, "st": "09:00", "ft": "10:00",
                      "res": [(INSP, 1)]}),
        ("PLUMBING ROUGH", "Rough plumbing, with the pressure test on gauge",
         "06/19", 0, {"c": INSPC, "r": "*", "st": "10:00", "ft": "10:00",
                      "res": [(INSP, 1)]}),
        ("ELECTRIC ROUGH", "Rough electrical inspection",
         "06/24", 0, {"c": INSPC, "st": "09:00", "ft": "09:00",
                      "res": [(INSP, 1)]}),
        ("FRAMING INSP.", "Framing, fire blocking and nailing schedule",
         "06/25", 0, {"c": INSPC, "r": "N", "st": "13:00", "ft": "13:00",
                      "res": [(INSP, 1)]}),
        ("INSULATION INSP", "Insulation and vapour retarder before drywall",
         "07/01", 0, {"c": INSPC, "st": "08:30", "ft": "08:30",
                      "res": [(INSP, 1)]}),
        ("FINAL INSP.", "Final inspection for the certificate of occupancy",
         "09/22", 0, {"c": INSPC, "r": "*", "st": "10:00", "ft": "10:00",
                      "res": [(INSP, 1)]}),
    ]),
    ("INSULATION", [
        ("WALL BATTS", "R-19 batts in 2x6 walls, kraft faced",
         "06/26", 2, {"res": [(INSU, 3)]}),
        ("SEAL PENETRATE", "Foam all wire and pipe penetrations top and bottom",
         "06/26", 1, {"res": [(INSU, 1)]}),
        ("ATTIC BAFFLES", "Vent baffles at every truss bay",
         "06/29", 1, {"res": [(INSU, 2)]}),
        ("BLOWN ATTIC", "R-38 blown cellulose after the ceiling drywall",
         "07/09", 1, {"res": [(INSU, 2)]}),
    ]),
    ("DRYWALL", [
        ("DRYWALL DELIVER", "Boom truck delivers 260 sheets to every floor",
         "07/01", 0, {"st": "13:00", "ft": "13:00"}),
        ("HANG DRYWALL", "1/2 in walls, 5/8 in ceilings and garage fire wall",
         "07/02", 6, {"c": CRIT, "res": [(DRYW, 4)]}),
        ("TAPE & FINISH", "Three coats, corner bead on all outside corners",
         "07/10", 6, {"res": [(DRYW, 3)]}),
        ("SAND & PRIME", "Sand, clean up and prime with PVA primer",
         "07/20", 2, {"res": [(DRYW, 2), (PNTR, 2)]}),
    ]),
    ("SIDING AND EXTERIOR TRIM", [
        ("HOUSE WRAP", "Wrap and tape all seams, flash the window heads",
         "06/16", 2, {"res": [(CARP, 2)]}),
        ("CORNER BOARDS", "Corner boards, window casings and frieze board",
         "06/18", 3, {"res": [(CARP, 2)]}),
        ("CEDAR SIDING", "Clapboards, 4 in exposure, stained both sides",
         "06/23", 10, {"res": [(CARP, 3)]}),
        ("GUTTERS", "Seamless aluminium gutters and leaders to drywells",
         "07/08", 1, {"res": [(ROOF, 2)]}),
    ]),
    ("MASONRY AND CHIMNEY", [
        ("CHIMNEY", "Block chimney with clay flue for the fireplace",
         "06/01", 8, {"state": "late", "r": "A", "res": [(MASN, 2)]}),
        ("FIREPLACE", "Firebox, hearth and damper",
         "06/22", 4, {"res": [(MASN, 2)]}),
        ("STONE VENEER", "Fieldstone veneer on the front foundation wall",
         "06/29", 6, {"r": "N", "res": [(MASN, 3)]}),
    ]),
    ("DECK AND PORCH", [
        ("PORCH FOOTINGS", "Sonotubes for the front porch posts",
         "06/15", 1, {"res": [(LAB, 2)]}),
        ("FRONT PORCH", "Porch framing, fir flooring, turned posts",
         "07/13", 5, {"res": [(CARP, 3)]}),
        ("REAR DECK", "Pressure treated deck, 12 by 16 ft, with stairs",
         "07/20", 4, {"res": [(CARP, 2)]}),
    ]),
    ("INTERIOR TRIM", [
        ("INTERIOR DOORS", "Prehung six-panel doors, 14 in all",
         "07/22", 3, {"res": [(CARP, 2)]}),
        ("CASINGS & BASE", "Colonial casings, 5 in base, window stools",
         "07/27", 6, {"res": [(CARP, 3)]}),
        ("STAIRS", "Oak treads, painted risers, rail and balusters",
         "07/29", 4, {"r": "*", "res": [(CARP, 2)]}),
        ("CLOSETS", "Shelving and rods in all closets",
         "08/05", 2, {"res": [(CARP, 1)]}),
    ]),
    ("CABINETS AND COUNTERTOPS", [
        ("CABINET DELIVER", "Kitchen and vanity cabinets delivered to the garage",
         "07/27", 0, {"st": "10:00", "ft": "10:00"}),
        ("SET CABINETS", "Set and level kitchen cabinets and two vanities",
         "07/28", 3, {"res": [(CARP, 2)]}),
        ("TOPS TEMPLATE", "Fabricator makes templates for the countertops",
         "07/31", 0, {"st": "09:00", "ft": "09:00"}),
        ("COUNTERTOPS", "Laminate tops installed, sink cut-outs on site",
         "08/10", 1, {}),
    ]),
    ("PAINTING - INTERIOR", [
        ("PAINT CEILINGS", "Flat white, two coats",
         "07/22", 2, {"res": [(PNTR, 3)]}),
        ("PAINT WALLS", "Eggshell, colours per the owner's schedule",
         "07/24", 5, {"c": OWNER, "res": [(PNTR, 3)]}),
        ("PAINT TRIM", "Semi-gloss on doors and trim after carpentry",
         "08/07", 4, {"res": [(PNTR, 2)]}),
        ("TOUCH-UP", "Touch-up after the flooring and the finish trades",
         "09/09", 2, {"res": [(PNTR, 1)]}),
    ]),
    ("PAINTING - EXTERIOR", [
        ("STAIN SIDING", "Second coat of solid stain on the clapboards",
         "07/08", 4, {"res": [(PNTR, 2)]}),
        ("PAINT TRIM EXT.", "Trim, porch posts and railings, two coats",
         "07/20", 4, {"res": [(PNTR, 2)]}),
    ]),
    ("FLOORING", [
        ("HARDWOOD", "Red oak strip flooring, living and dining room",
         "08/03", 4, {"res": [(FLOR, 2)]}),
        ("TILE", "Ceramic tile in both baths and the entry",
         "08/05", 4, {"res": [(FLOR, 2)]}),
        ("SAND & FINISH", "Sand the oak floor, three coats of polyurethane",
         "08/17", 3, {"res": [(FLOR, 2)]}),
        ("CARPET", "Bedrooms and the upstairs hall",
         "08/31", 2, {"res": [(FLOR, 2)]}),
        ("VINYL", "Sheet vinyl in the kitchen and laundry",
         "08/27", 1, {"res": [(FLOR, 1)]}),
    ]),
    ("PLUMBING FINISH", [
        ("SET FIXTURES", "Toilets, sinks, faucets and the dishwasher hook-up",
         "08/12", 3, {"res": [(PLUM, 2)]}),
        ("WATER HEATER", "40 gallon gas water heater with expansion tank",
         "08/17", 1, {"res": [(PLUM, 1)]}),
        ("PLUMBING FINAL", "Inspection of the finished plumbing",
         "08/26", 0, {"c": INSPC, "st": "09:00", "ft": "09:00",
                      "res": [(INSP, 1)]}),
    ]),
    ("ELECTRICAL FINISH", [
        ("DEVICES", "Outlets, switches and cover plates",
         "08/12", 3, {"res": [(ELEC, 2)]}),
        ("LIGHT FIXTURES", "Fixtures per the owner's selection list",
         "08/17", 2, {"c": OWNER, "res": [(ELEC, 2)]}),
        ("POWER ON", "Utility sets the permanent meter",
         "08/20", 0, {"st": "12:00", "ft": "12:00"}),
        ("ELECTRIC FINAL", "Inspection of the finished electrical work",
         "08/26", 0, {"c": INSPC, "st": "13:00", "ft": "13:00",
                      "res": [(INSP, 1)]}),
    ]),
    ("HVAC FINISH", [
        ("REGISTERS", "Registers and return grilles",
         "08/19", 1, {"res": [(HVAC, 1)]}),
        ("AC CONDENSER", "Condenser on its pad, line set and disconnect",
         "08/20", 2, {"res": [(HVAC, 2), (ELEC, 1)]}),
        ("START-UP", "Start-up, balance the dampers, test the thermostat",
         "08/24", 1, {"r": "*", "res": [(HVAC, 1)]}),
    ]),
    ("DRIVEWAY AND WALKS", [
        ("FINE GRADE", "Fine grading around the house, slope away 6 in",
         "08/24", 3, {"c": GREEN, "res": [(OPER, 1), (HOE, 1), (LAB, 2)]}),
        ("DRIVEWAY BASE", "8 in gravel base, compacted",
         "08/27", 2, {"res": [(OPER, 1), (HOE, 1), (LAB, 2)]}),
        ("BLUESTONE WALK", "Bluestone walk and steps to the porch",
         "08/31", 4, {"res": [(MASN, 2)]}),
        ("PAVE DRIVEWAY", "2 in binder and 1 in top, by the paving contractor",
         "09/08", 1, {}),
    ]),
    ("LANDSCAPING", [
        ("TOPSOIL", "Spread the stockpiled topsoil, 4 in minimum",
         "09/08", 2, {"c": GREEN, "res": [(LAND, 3), (HOE, 1), (OPER, 1)]}),
        ("PLANTING", "Foundation plantings and two maples per the plan",
         "09/10", 3, {"c": GREEN, "r": "N", "res": [(LAND, 3)]}),
        ("SEED & MULCH", "Seed, hay mulch, water for two weeks",
         "09/15", 2, {"c": GREEN, "res": [(LAND, 2)]}),
    ]),
    ("FINAL CLEANING", [
        ("REMOVE DEBRIS", "Last dumpster pull, whole crew cleans the house",
         "09/14", 1, {"res": [(LAB, 10)]}),
        ("WINDOW CLEANING", "Inside and out, remove labels",
         "09/16", 1, {"res": [(LAB, 2)]}),
        ("FINAL CLEAN", "Professional cleaning crew, all floors",
         "09/17", 2, {}),
    ]),
    ("PUNCH LIST AND CLOSE-OUT", [
        ("OWNER WALK", "Walk-through with the owners, punch list written",
         "09/18", 0, {"c": OWNER, "st": "14:00", "ft": "14:00"}),
        ("PUNCH LIST", "Correct the punch list items",
         "09/21", 5, {"res": [(CARP, 2), (PNTR, 1)]}),
        ("CERT. OF OCCUP.", "Certificate of occupancy issued by the town",
         "09/25", 0, {"r": "*", "st": "12:00", "ft": "12:00"}),
        ("CLOSE-OUT BOOK", "Warranties, manuals and lien waivers to the owners",
         "09/25", 2, {}),
    ]),
    ("OWNER SELECTIONS", [
        ("CABINET ORDER", "Owners to sign off the kitchen layout and finish",
         "05/18", 15, {"state": "late", "c": OWNER, "r": "A",
                       "more": "Six-week lead time: the order must go in by "
                               "06/19 or the cabinet set moves into September"}),
        ("TILE & FIXTURES", "Tile, plumbing fixtures and hardware chosen",
         "05/29", 0, {"c": OWNER, "state": "done"}),
        ("PAINT COLOURS", "Interior colour schedule from the owners",
         "07/01", 0, {"c": OWNER, "r": "N"}),
        ("LIGHT FIXTURES", "Fixture list and allowance check",
         "07/15", 0, {"c": OWNER}),
        ("CARPET CHOICE", "Carpet and pad, two samples on hold at the store",
         "08/03", 0, {"c": OWNER}),
    ]),
    ("MATERIAL DELIVERIES", [
        ("LUMBER PACK 1", "Floor system and first floor walls",
         "04/23", 0, {"st": "07:00", "ft": "07:00"}),
        ("LUMBER PACK 2", "Second floor and roof sheathing",
         "05/08", 0, {"st": "07:00", "ft": "07:00"}),
        ("TRUSSES", "26 trusses from the truss plant, crane on site",
         "05/26", 0, {"st": "07:00", "ft": "07:00", "r": "*"}),
        ("LVL HEADERS", "Dormer headers, back-ordered",
         "06/05", 0, {"r": "A", "st": "07:00", "ft": "07:00"}),
        ("SIDING & TRIM", "Cedar clapboards and pine trim",
         "06/17", 0, {"st": "07:00", "ft": "07:00"}),
        ("INTERIOR DOORS", "Prehung doors and trim package",
         "07/20", 0, {"st": "07:00", "ft": "07:00"}),
    ]),
]

# Resource pages in report order. ("DRW", text), ("FOR", resource),
# ("SUB", name), ("TOT", name), ("CLR", name).
RESOURCE_PAGES = [
    ("DRW", "OWN CREWS"),
    ("FOR", CARP), ("FOR", LAB), ("FOR", OPER),
    ("SUB", "OWN CREWS"),
    ("DRW", "SUBCONTRACTORS"),
    ("FOR", ELEC), ("FOR", PLUM), ("FOR", HVAC), ("FOR", ROOF),
    ("FOR", MASN), ("FOR", INSU), ("FOR", DRYW), ("FOR", PNTR),
    ("FOR", FLOR), ("FOR", LAND),
    ("TOT", "ALL LABOUR"),
    ("DRW", "EQUIPMENT"),
    ("FOR", HOE), ("FOR", CRANE), ("FOR", DUMP),
    ("SUB", "EQUIPMENT"),
    ("CLR", "(NEW TOTALS)"),
    ("DRW", "INSPECTIONS"),
    ("FOR", INSP),
    ("TOT", "INSPECTIONS"),
]

# Lines on resource pages whose amount field starts with "-": the scheduler
# prints them for standby work that is not counted in the allocation.
STANDBY = {
    CARP: ("06/15", 10, "STORM STANDBY", "on call, not allocated"),
    OPER: ("06/22", 5, "PUMP STANDBY", "on call, not allocated"),
}


# --------------------------------------------------------------------------
# Dates
# --------------------------------------------------------------------------

def parse_day(mmdd):
    month, day = (int(x) for x in mmdd.split("/"))
    return datetime.date(YEAR, month, day)


def is_workday(day):
    return day.weekday() < 5 and day not in HOLIDAYS


def add_workdays(day, count):
    """The day that is `count` workdays after `day` (which must be one)."""
    assert is_workday(day), day
    while count > 0:
        day += datetime.timedelta(days=1)
        if is_workday(day):
            count -= 1
    return day


def stamp(day, hhmm, marker):
    """MM/DD/YY, the marker, HH:MM: 14 columns."""
    return "%02d/%02d/%02d%s%s" % (day.month, day.day, day.year % 100,
                                   marker, hhmm)


def at(day, hhmm):
    hour, minute = (int(x) for x in hhmm.split(":"))
    return datetime.datetime(day.year, day.month, day.day, hour, minute)


# --------------------------------------------------------------------------
# Activities
# --------------------------------------------------------------------------

class Activity:
    def __init__(self, job, name, desc, start, days, opt):
        assert len(name) <= 15, name
        assert len(desc) <= 62, desc
        self.job, self.name, self.desc = job, name, desc
        self.start = parse_day(start)
        self.finish = add_workdays(self.start, max(days - 1, 0))
        milestone = days == 0
        self.st = opt.get("st", "12:00" if milestone else "08:00")
        self.ft = opt.get("ft", "12:00" if milestone else "17:00")
        self.colour = opt.get("c", " ")
        self.ref = opt.get("r", " ")
        self.res = opt.get("res", [])
        self.more = opt.get("more", "")
        self.state = self.decide_state(milestone, opt.get("state"))

    def decide_state(self, milestone, wanted):
        begin, end = at(self.start, self.st), at(self.finish, self.ft)
        if milestone:
            return "FINISHED" if wanted == "done" else "SPECIAL"
        if wanted == "late":
            assert begin < end <= STATUS, self.name
            return "IN-PROCESS"
        if wanted == "wait":
            assert begin < STATUS, self.name
            return "PLANNED"
        assert wanted is None, wanted
        if end <= STATUS:
            return "FINISHED"
        return "IN-PROCESS" if begin < STATUS else "PLANNED"

    def dates(self, colour, ref):
        """Columns 0 to 29: start, colour column, finish, reference flag."""
        start_mark = "*" if self.state in ("IN-PROCESS", "FINISHED") else " "
        finish_mark = "*" if self.state in ("SPECIAL", "FINISHED") else " "
        return (stamp(self.start, self.st, start_mark) + colour +
                stamp(self.finish, self.ft, finish_mark) + ref)

    def job_line(self):
        text = ("%-15s %s" % (self.name, self.desc)).ljust(78)
        line = self.dates(self.colour, self.ref) + text
        if self.more:
            line += " " + self.more
        return line.rstrip()

    def resource_line(self, units):
        text = "%-15s %s" % (self.name, self.job)
        return self.dates(self.colour, " ") + text.ljust(46) + units


# --------------------------------------------------------------------------
# Pages
# --------------------------------------------------------------------------

COLUMN_HEADS = "%-15s%-15s%-16s%s" % ("START", "FINISH", "ACTIVITY",
                                        "DESCRIPTION")
RESOURCE_HEADS = "%-15s%-15s%-16s%-30s%s" % ("START", "FINISH", "ACTIVITY",
                                             "JOB", "UNITS")
RULE = " ".join("-" * width for width in (14, 14, 15, 62))
RESOURCE_RULE = " ".join("-" * width for width in (14, 14, 15, 29, 4))


def heading(name):
    assert len(name) <= 30, name
    return "%-30s  %-40s%s" % (name, PROJECT, RUN_STAMP)


def footer(number):
    return " " * 36 + "Page %d" % number


def title_page(activities):
    marks = [
        Activity("", "START OF WORK", "Ground broken, site work begins",
                 "03/05", 0, {"state": "done", "st": "08:00", "ft": "08:00"}),
        Activity("", "DRIED-IN", "Roof, windows and doors on: weather-tight",
                 "06/19", 0, {"c": CRIT, "st": "17:00", "ft": "17:00"}),
        Activity("", "MOVE-IN", "Owners move in",
                 "09/30", 0, {"c": OWNER, "st": "09:00", "ft": "09:00"}),
    ]
    first = min(a.start for a in activities)
    project = Activity("", "HILLTOP HOUSE", "Three-bedroom cape, 1850 sq ft, "
                       "lot 14 Ridge Road", first.strftime("%m/%d"),
                       1, {"r": "*"})
    project.finish = max(a.finish for a in activities + marks)
    project.state = "IN-PROCESS"
    lines = [
        "%-30s  %-40s%s" % ("HILLTOP HOUSE MASTER SCHEDULE", "", RUN_STAMP),
        "",
        "",
        " " * 20 + "H I L L T O P   H O U S E",
        " " * 16 + "Construction schedule, 1987 building season",
        "",
        "Owner:      Mr. and Mrs. R. Whitfield, 14 Ridge Road",
        "Builder:    Hilltop Homebuilders Inc.   Superintendent: D. Marsh",
        "Report:     all jobs, resources and totals, status as of "
        "06/12/87 17:00",
        "",
        "Legend:\tan * after the start date: started; "
        "after the finish date: finished",
        "\ta letter or digit after the start time: colour code",
        "\ta mark before the name: * see note, N note, A action needed, "
        "C change order",
        "",
        COLUMN_HEADS,
        RULE,
        project.job_line(),
    ] + [m.job_line() for m in marks] + [
        "",
        "  Weather days allowed: 8.  Working days Monday to Friday, "
        "holidays 05/25, 07/03, 09/07.",
    ]
    return lines, [project] + marks


def job_page(name, acts, remark):
    lines = [heading(name), "", COLUMN_HEADS, RULE]
    lines += [a.job_line() for a in acts]
    lines.append("")
    if remark:
        lines.append(remark)
    return lines


REMARKS = {
    "EXCAVATION": "  Remark: ledge removal is change order CO-3, "
                  "billed at time and material.",
    "FRAMING - ROOF": "  Remark:\tcrane booked for the trusses; "
                      "confirm 48 hours ahead with the yard.",
    "ROOFING": "  Remark: shingles held up by rain on 06/09 and 06/10.",
    "OWNER SELECTIONS": "  Remark: owners' items are shown in yellow.",
    "INSPECTIONS": "  Remark: call the building department by 3 pm "
                   "the day before each inspection.",
}


def resource_pages(activities):
    pages = []
    for kind, name in RESOURCE_PAGES:
        if kind == "DRW":
            text = (" %s " % name).center(64, "-")
            pages.append(["ACTIVITIES DRW " + "-" * 15 + text])
            continue
        if kind != "FOR":
            pages.append(["ACTIVITIES %s %-15s  %-40s%s"
                          % (kind, name, PROJECT, RUN_STAMP), "",
                          "  %s of the resources above." %
                          {"SUB": "Subtotal", "TOT": "Total",
                           "CLR": "Totals restart after"}[kind]])
            continue
        rows = []
        for act in activities:
            for resource, units in act.res:
                if resource == name:
                    rows.append((act.start, act.st, act.name,
                                 act.resource_line("%4d" % units)))
        if name in STANDBY:
            start, days, label, note = STANDBY[name]
            standby = Activity(note, label, "", start, days, {})
            rows.append((standby.start, standby.st, label,
                         standby.resource_line("----")))
        rows.sort()
        lines = [heading("ACTIVITIES FOR " + name), "", RESOURCE_HEADS,
                 RESOURCE_RULE]
        lines += [row[3] for row in rows]
        pages.append(lines)
    return pages


def build_pages():
    activities = []
    jobs = []
    for job, entries in JOBS:
        acts = [Activity(job, *entry) for entry in entries]
        activities += acts
        jobs.append((job, acts))
    title, title_acts = title_page(activities)
    pages = [title]
    pages += [job_page(job, acts, REMARKS.get(job)) for job, acts in jobs]
    pages += resource_pages(activities)
    return pages, activities + title_acts


def render(pages):
    """Lines end CR LF; every page but the last ends with a form feed after
    its footer. The last page has no form feed: a reader that pads the last
    block would otherwise find one more, empty page after it."""
    out = []
    for number, lines in enumerate(pages, 1):
        text = "".join(line + "\r\n" for line in lines + ["", footer(number)])
        out.append(text + ("\f" if number < len(pages) else ""))
    return "".join(out).encode("ascii")


# --------------------------------------------------------------------------
# Status file: 121 bytes
# --------------------------------------------------------------------------

def status_record():
    record = bytearray(121)
    record[24:102] = "HILLTOP HOUSE - construction schedule".center(78) \
        .encode("ascii")
    for offset, colour in ((110, 3), (112, 7), (114, 6), (116, 15),
                           (117, 15), (118, 12), (119, 15)):
        record[offset] = colour
    return bytes(record)


# --------------------------------------------------------------------------
# Checks on the output
# --------------------------------------------------------------------------

DATE_LAYOUT = re.compile(r"\d\d/\d\d/\d\d[ *]\d\d:\d\d.\d\d/\d\d/\d\d[ *]"
                         r"\d\d:\d\d")


def is_activity(line):
    """The reader's test: '/' at 2, 5, 17, 20 and ':' at 11, 26."""
    return (len(line) > 26 and line[2] == line[5] == line[17] == line[20]
            == "/" and line[11] == line[26] == ":")


def check(data, pages, activities):
    assert len(data) < 100 * 1024, len(data)
    for byte in (0x5C, 0x02, 0x00, 0x1A, 0x1B):   # read as page ends or dropped
        assert byte not in data, byte
    text = data.decode("ascii")
    assert text.count("\f") == len(pages) - 1
    assert text.replace("\r\n", "").count("\r") == 0
    assert text.replace("\r\n", "").count("\n") == 0
    assert len(pages) > 35
    found = 0
    amounts = 0
    states = set()
    overdue = 0
    longest = 0
    for page in text.split("\f"):
        lines = page.split("\r\n")
        resource = lines[0].startswith("ACTIVITIES FOR ")
        for line in lines:
            longest = max(longest, len(line))
            if not is_activity(line):
                continue
            found += 1
            assert DATE_LAYOUT.match(line), line
            marks = (line[8], line[23])
            states.add(marks)
            start = datetime.datetime.strptime(line[0:8] + line[9:14],
                                               "%m/%d/%y%H:%M")
            finish = datetime.datetime.strptime(line[15:23] + line[24:29],
                                                "%m/%d/%y%H:%M")
            assert start <= finish, line
            if marks == ("*", " ") and finish <= STATUS:
                overdue += 1
            if resource:
                assert len(line) == 80, line
                field = line[76:80]
                assert field == "----" or re.fullmatch(r" *[1-9]\d*", field), \
                    field
                amounts += field != "----"
    expected = len(activities) + sum(len(a.res) for a in activities) + \
        len(STANDBY)
    assert found == expected, (found, expected)
    assert states == {(" ", " "), ("*", " "), ("*", "*"), (" ", "*")}, states
    assert overdue >= 3, overdue
    assert amounts > 0
    assert longest > 160, longest
    assert "\t" in text


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else \
        os.path.dirname(os.path.abspath(__file__))
    pages, activities = build_pages()
    data = render(pages)
    check(data, pages, activities)
    status = status_record()
    assert len(status) == 121
    with open(os.path.join(folder, "DEMO.PRT"), "wb") as out:
        out.write(data)
    with open(os.path.join(folder, "DEMO.STA"), "wb") as out:
        out.write(status)
    print("DEMO.PRT: %d bytes, %d pages; DEMO.STA: %d bytes"
          % (len(data), len(pages), len(status)))


if __name__ == "__main__":
    main()
