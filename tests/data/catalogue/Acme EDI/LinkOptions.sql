-- The supplier's linked-option rules for this catalogue, in the short
-- layout of its order system. Tests build LinkOptions.db3 from this text.
CREATE TABLE dataset ("Blind Type" TEXT, "Option Group" TEXT, "UnitCostPrice" INTEGER,
    "Choice 1" TEXT, "Choice 2" TEXT, "Choice 3" TEXT,
    "Min Width" INTEGER, "Max Width" INTEGER, "Min Drop" INTEGER, "Max Drop" INTEGER,
    "Not in Use" INTEGER, "Option Code" TEXT, "Sequence" INTEGER, "Rule" TEXT);
-- Wand or cord: the standard headrail at any size, the wide one only above
-- 2000 wide.
INSERT INTO dataset VALUES ('VT89', 'Headrail', 0, 'CW', 'CC', '', 0, 3000, 0, 3000, 0, 'HS', 1, 'Choice1 or Choice2');
INSERT INTO dataset VALUES ('VT89', 'Headrail', 0, 'CW', 'CC', '', 2001, 3000, 0, 3000, 0, 'HW', 2, 'Choice1 or Choice2');
-- A motor takes the motor headrail.
INSERT INTO dataset VALUES ('VT89', 'Headrail', 0, 'CM', '', '', 0, 3000, 0, 3000, 0, 'HM', 3, '');
-- Another product type: never loaded for a louvre.
INSERT INTO dataset VALUES ('RB01', 'Headrail', 0, '', '', '', 0, 3000, 0, 3000, 0, 'HM', 1, '');
