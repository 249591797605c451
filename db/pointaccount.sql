-- The stores' point accounts, kept by the server: one row per store with
-- the spoint of its t_point rows plus upoint - spoint - vpoint of all its
-- t_sale rows, moved by triggers at every insert, update and delete of
-- either table, whoever writes (the program, the reclaim's set-based
-- statements, another program, a hand edit). The order screen and the
-- payment read a store's account from its row instead of summing years of
-- sales. A database without this table works as well: the program then
-- sums the rows.
--
-- A new database runs this file right after schema.sql; an existing one
-- runs it once (it makes the table and the triggers and fills in the totals
-- from the rows). The tables stay locked meanwhile, so the programs may go
-- on working: their writes of sales and purchases wait until it is done.
-- Running it again recomputes every total. Needs the rights to lock tables
-- and to create triggers (and, on a server that writes a binary log,
-- log_bin_trust_function_creators or SUPER).
--
-- Each point counts as a decimal of ten places, the form the program writes
-- points in, and the totals add them exactly: the kept total and a sum of
-- the rows taken the same way are one and the same number, so a decision
-- on it never depends on which of them was read or in what order the rows
-- were added. A move of zero touches no row, so writes that leave the
-- points alone (a new order, its address) never lock the account; a store
-- without a row has 0. The account row is the last lock of every scope
-- that moves points (store, customer, sale, then the account); a row moved
-- to another store moves both accounts, the lower store code first.

CREATE TABLE IF NOT EXISTS office_point_account (
  c_office  INT            NOT NULL,
  points    DECIMAL(38,10) NOT NULL DEFAULT 0,
  PRIMARY KEY (c_office)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- No sale or purchase changes between the triggers' start and the totals.
LOCK TABLES t_sale WRITE, t_point WRITE, office_point_account WRITE;

DROP TRIGGER IF EXISTS t_sale_point_account_insert;
DROP TRIGGER IF EXISTS t_sale_point_account_update;
DROP TRIGGER IF EXISTS t_sale_point_account_delete;
DROP TRIGGER IF EXISTS t_point_point_account_insert;
DROP TRIGGER IF EXISTS t_point_point_account_update;
DROP TRIGGER IF EXISTS t_point_point_account_delete;

DELIMITER //

CREATE TRIGGER t_sale_point_account_insert AFTER INSERT ON t_sale FOR EACH ROW
BEGIN
  DECLARE d DECIMAL(40,10) DEFAULT CAST(NEW.upoint AS DECIMAL(38,10)) - CAST(NEW.spoint AS DECIMAL(38,10))
                                   - CAST(NEW.vpoint AS DECIMAL(38,10));
  IF d <> 0 THEN
    INSERT INTO office_point_account (c_office, points) VALUES (NEW.c_office, d)
      ON DUPLICATE KEY UPDATE points = points + d;
  END IF;
END//

CREATE TRIGGER t_sale_point_account_update AFTER UPDATE ON t_sale FOR EACH ROW
BEGIN
  DECLARE was DECIMAL(40,10) DEFAULT CAST(OLD.upoint AS DECIMAL(38,10)) - CAST(OLD.spoint AS DECIMAL(38,10))
                                     - CAST(OLD.vpoint AS DECIMAL(38,10));
  DECLARE now_ DECIMAL(40,10) DEFAULT CAST(NEW.upoint AS DECIMAL(38,10)) - CAST(NEW.spoint AS DECIMAL(38,10))
                                      - CAST(NEW.vpoint AS DECIMAL(38,10));
  DECLARE first_office, second_office INT;
  DECLARE first_move, second_move DECIMAL(41,10);
  IF OLD.c_office = NEW.c_office THEN
    SET first_office = NEW.c_office, first_move = now_ - was, second_move = 0;
  ELSEIF OLD.c_office < NEW.c_office THEN
    SET first_office = OLD.c_office, first_move = -was, second_office = NEW.c_office, second_move = now_;
  ELSE
    SET first_office = NEW.c_office, first_move = now_, second_office = OLD.c_office, second_move = -was;
  END IF;
  IF first_move <> 0 THEN
    INSERT INTO office_point_account (c_office, points) VALUES (first_office, first_move)
      ON DUPLICATE KEY UPDATE points = points + first_move;
  END IF;
  IF second_move <> 0 THEN
    INSERT INTO office_point_account (c_office, points) VALUES (second_office, second_move)
      ON DUPLICATE KEY UPDATE points = points + second_move;
  END IF;
END//

CREATE TRIGGER t_sale_point_account_delete AFTER DELETE ON t_sale FOR EACH ROW
BEGIN
  DECLARE d DECIMAL(40,10) DEFAULT CAST(OLD.spoint AS DECIMAL(38,10)) + CAST(OLD.vpoint AS DECIMAL(38,10))
                                   - CAST(OLD.upoint AS DECIMAL(38,10));
  IF d <> 0 THEN
    INSERT INTO office_point_account (c_office, points) VALUES (OLD.c_office, d)
      ON DUPLICATE KEY UPDATE points = points + d;
  END IF;
END//

CREATE TRIGGER t_point_point_account_insert AFTER INSERT ON t_point FOR EACH ROW
BEGIN
  DECLARE d DECIMAL(40,10) DEFAULT CAST(NEW.spoint AS DECIMAL(38,10));
  IF d <> 0 THEN
    INSERT INTO office_point_account (c_office, points) VALUES (NEW.c_office, d)
      ON DUPLICATE KEY UPDATE points = points + d;
  END IF;
END//

CREATE TRIGGER t_point_point_account_update AFTER UPDATE ON t_point FOR EACH ROW
BEGIN
  DECLARE was DECIMAL(40,10) DEFAULT CAST(OLD.spoint AS DECIMAL(38,10));
  DECLARE now_ DECIMAL(40,10) DEFAULT CAST(NEW.spoint AS DECIMAL(38,10));
  DECLARE first_office, second_office INT;
  DECLARE first_move, second_move DECIMAL(41,10);
  IF OLD.c_office = NEW.c_office THEN
    SET first_office = NEW.c_office, first_move = now_ - was, second_move = 0;
  ELSEIF OLD.c_office < NEW.c_office THEN
    SET first_office = OLD.c_office, first_move = -was, second_office = NEW.c_office, second_move = now_;
  ELSE
    SET first_office = NEW.c_office, first_move = now_, second_office = OLD.c_office, second_move = -was;
  END IF;
  IF first_move <> 0 THEN
    INSERT INTO office_point_account (c_office, points) VALUES (first_office, first_move)
      ON DUPLICATE KEY UPDATE points = points + first_move;
  END IF;
  IF second_move <> 0 THEN
    INSERT INTO office_point_account (c_office, points) VALUES (second_office, second_move)
      ON DUPLICATE KEY UPDATE points = points + second_move;
  END IF;
END//

CREATE TRIGGER t_point_point_account_delete AFTER DELETE ON t_point FOR EACH ROW
BEGIN
  DECLARE d DECIMAL(40,10) DEFAULT -CAST(OLD.spoint AS DECIMAL(38,10));
  IF d <> 0 THEN
    INSERT INTO office_point_account (c_office, points) VALUES (OLD.c_office, d)
      ON DUPLICATE KEY UPDATE points = points + d;
  END IF;
END//

DELIMITER ;

-- The totals from the rows as they are now.
DELETE FROM office_point_account;
INSERT INTO office_point_account (c_office, points)
  SELECT c_office, SUM(points) FROM (
    SELECT c_office, SUM(CAST(spoint AS DECIMAL(38,10))) AS points FROM t_point GROUP BY c_office
    UNION ALL
    SELECT c_office, SUM(CAST(upoint AS DECIMAL(38,10)) - CAST(spoint AS DECIMAL(38,10))
                         - CAST(vpoint AS DECIMAL(38,10))) FROM t_sale GROUP BY c_office
  ) AS moves GROUP BY c_office;

UNLOCK TABLES;
