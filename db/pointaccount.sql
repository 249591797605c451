-- The stores' point accounts, kept by the server: one row per store with
-- the spoint of its t_point rows plus upoint - spoint - vpoint of all its
-- t_sale rows, moved by triggers at every insert, update and delete of
-- either table, whoever writes (the program, the reclaim's set-based
-- statements, another program, a hand edit). The order screen and the
-- payment read a store's account from its row instead of summing years of
-- sales. A database without these tables works as well: the program then
-- sums the rows.
--
-- A new database runs this file right after schema.sql; an existing one
-- runs it once (it makes the tables and the triggers and fills in the
-- totals from the rows). The tables stay locked meanwhile: the tills' reads
-- and writes of sales and purchases wait until it is done. Running it again
-- recomputes every total.
--
-- All or nothing, as the programs see it: office_point_account_state holds
-- its one row only while the load is complete (every trigger in place and
-- every total filled). The row goes first and comes back last, inside the
-- locked section, so a load that stops at any line or is killed leaves no
-- row and the programs sum the rows until a run completes. Before it makes
-- anything the file checks that the account running it has every right the
-- load and the triggers need (the triggers run with its rights), and stops
-- with a message naming the first one missing. A client that goes on past
-- errors (mariadb --force, source in an interactive session) changes
-- nothing more: the session stays read-only until the check passes, each
-- later step runs only while every step before it went through in this
-- session, and the row is written only when the nine triggers are this
-- run's. A client that reconnects half-way has lost the run's mark in the
-- new session, so that run does not complete. The row vouches only for the
-- account table the run filled, which the run marks (see its fill). A
-- session that goes on after a stop part way keeps what the file had set
-- (read-only, the // delimiter, the locks): the README says how to end it.
--
-- Each point counts as a decimal of ten places, the form the program writes
-- points in, and the totals add them exactly: the kept total and a sum of
-- the rows taken the same way are one and the same number, so a decision
-- on it never depends on which of them was read or in what order the rows
-- were added.
--
-- Only the triggers on t_sale and t_point move the accounts. A row put
-- into the account table otherwise (its rows restored from a dump) takes
-- the completion row away, and a completion row written by anything but
-- this file (one restored from a dump) says 0, not complete: the programs
-- then sum the rows until the file runs again. Emptying the table, by
-- DELETE or TRUNCATE, takes the table's mark (see the fill) with the rows.
--
-- A row whose points make NULL (a chain's own columns may allow
-- NULL) counts 0, as a sum of the rows drops it; a row without a store
-- (c_office NULL) is in no store's account. A move of zero touches no row,
-- so writes that leave the points alone (a new order, its address) never
-- lock the account; a store without a row has 0. The account row is the
-- last lock of every scope that moves points (store, customer, sale, then
-- the account); a row moved to another store moves both accounts, the lower
-- store code first.

-- This run's mark: NULL, and the session read-only, until the rights
-- check passes. A second run in one session starts without the first's,
-- and without the leave to write the completion row (see the end).
SET @pointaccount_run = NULL, @pointaccount_load = NULL, SESSION tx_read_only = 1;

DELIMITER //

-- Rights count when granted to the account itself on the server, the
-- database or the table; rights that come through a role do not show in
-- information_schema and count as missing.
BEGIN NOT ATOMIC
  DECLARE me VARCHAR(400) CHARACTER SET utf8mb4 DEFAULT CONCAT('''',
    LEFT(CURRENT_USER(), CHAR_LENGTH(CURRENT_USER()) - LOCATE('@', REVERSE(CURRENT_USER()))), '''@''',
    SUBSTRING_INDEX(CURRENT_USER(), '@', -1), '''');
  DECLARE missing VARCHAR(200) CHARACTER SET utf8mb4 DEFAULT NULL;
  DECLARE message VARCHAR(500) CHARACTER SET utf8mb4;
  IF DATABASE() IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'pointaccount.sql: name the database to run it in; nothing was changed';
  END IF;
  IF (SELECT COUNT(*) FROM information_schema.TABLES
       WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME IN ('t_sale', 't_point')) < 2 THEN
    SIGNAL SQLSTATE '45000'
      SET MESSAGE_TEXT = 'pointaccount.sql: t_sale and t_point must exist (schema.sql first); nothing was changed';
  END IF;
  SELECT CONCAT('the ', need.privilege, ' right', IF(need.tbl IS NULL, '', CONCAT(' on ', need.tbl))) INTO missing
    FROM (SELECT 1 AS n, 'TRIGGER' AS privilege, 't_sale' AS tbl
          UNION ALL SELECT 2, 'TRIGGER', 't_point'
          UNION ALL SELECT 3, 'TRIGGER', 'office_point_account'
          UNION ALL SELECT 4, 'TRIGGER', 'office_point_account_state'
          UNION ALL SELECT 5, 'LOCK TABLES', NULL
          UNION ALL SELECT 6, 'CREATE', 'office_point_account'
          UNION ALL SELECT 7, 'CREATE', 'office_point_account_state'
          UNION ALL SELECT 8, 'SELECT', 't_sale'
          UNION ALL SELECT 9, 'SELECT', 't_point'
          UNION ALL SELECT 10, 'SELECT', 'office_point_account'
          UNION ALL SELECT 11, 'INSERT', 'office_point_account'
          UNION ALL SELECT 12, 'UPDATE', 'office_point_account'
          UNION ALL SELECT 13, 'DELETE', 'office_point_account'
          UNION ALL SELECT 14, 'SELECT', 'office_point_account_state'
          UNION ALL SELECT 15, 'INSERT', 'office_point_account_state'
          UNION ALL SELECT 16, 'UPDATE', 'office_point_account_state'
          UNION ALL SELECT 17, 'DELETE', 'office_point_account_state') AS need
   WHERE NOT EXISTS (SELECT 1 FROM information_schema.USER_PRIVILEGES u
                      WHERE u.GRANTEE = me AND u.PRIVILEGE_TYPE = need.privilege)
     AND NOT EXISTS (SELECT 1 FROM information_schema.SCHEMA_PRIVILEGES s
                      WHERE s.GRANTEE = me AND s.PRIVILEGE_TYPE = need.privilege AND DATABASE() LIKE s.TABLE_SCHEMA)
     AND NOT EXISTS (SELECT 1 FROM information_schema.TABLE_PRIVILEGES t
                      WHERE t.GRANTEE = me AND t.PRIVILEGE_TYPE = need.privilege
                        AND t.TABLE_SCHEMA = DATABASE() AND t.TABLE_NAME = need.tbl)
   ORDER BY need.n LIMIT 1;
  IF missing IS NOT NULL THEN
    SET message = CONCAT('pointaccount.sql: ', me, ' lacks ', missing, '; nothing was changed');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = message;
  END IF;
  -- A server that writes a binary log takes triggers only from SUPER or
  -- with log_bin_trust_function_creators on.
  IF @@GLOBAL.log_bin AND NOT @@GLOBAL.log_bin_trust_function_creators
     AND NOT EXISTS (SELECT 1 FROM information_schema.USER_PRIVILEGES u
                      WHERE u.GRANTEE = me AND u.PRIVILEGE_TYPE = 'SUPER') THEN
    SET message = CONCAT('pointaccount.sql: the server writes a binary log and ', me,
                         ' lacks SUPER (or turn log_bin_trust_function_creators on); nothing was changed');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = message;
  END IF;
  SET SESSION tx_read_only = 0;

  CREATE TABLE IF NOT EXISTS office_point_account (
    c_office  INT            NOT NULL,
    points    DECIMAL(38,10) NOT NULL DEFAULT 0,
    PRIMARY KEY (c_office)
  ) ENGINE=InnoDB DEFAULT CHARSET=euckr;

  -- Its one row says the load is complete (see above).
  CREATE TABLE IF NOT EXISTS office_point_account_state (
    complete  TINYINT NOT NULL,
    PRIMARY KEY (complete)
  ) ENGINE=InnoDB DEFAULT CHARSET=euckr;

  -- When the statement began, cut to the hundredths the triggers' CREATED
  -- keeps: a trigger made after it is this run's.
  SET @pointaccount_run = NOW(6) - INTERVAL MICROSECOND(NOW(6)) % 10000 MICROSECOND;
END//

DELIMITER ;

-- No sale or purchase changes between the totals and the triggers' start.
LOCK TABLES t_sale WRITE, t_point WRITE, office_point_account WRITE, office_point_account_state WRITE;

DELIMITER //

-- Goes on only with the lock held (ROW_COUNT() is -1 after a failed LOCK)
-- and this run's mark; the mark comes back when every step went through.
-- Anything else leaves the session read-only, so the triggers below are
-- not made.
BEGIN NOT ATOMIC
  DECLARE locked BOOLEAN DEFAULT ROW_COUNT() >= 0;
  DECLARE run DATETIME(6) DEFAULT @pointaccount_run;
  DECLARE made BIGINT;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET SESSION tx_read_only = 1;
    RESIGNAL;
  END;
  SET @pointaccount_run = NULL;
  IF NOT locked OR run IS NULL THEN
    SET SESSION tx_read_only = 1;
  ELSE
    -- Not complete from here on, wherever the load stops.
    DELETE FROM office_point_account_state;
    -- Its fill is no restore (and under these locks the trigger's write
    -- would be refused: error 1442).
    DROP TRIGGER IF EXISTS office_point_account_guard_insert;

    -- The totals from the rows as they are now.
    DELETE FROM office_point_account;
    INSERT INTO office_point_account (c_office, points)
      SELECT c_office, IFNULL(SUM(points), 0) FROM (
        SELECT c_office, SUM(CAST(spoint AS DECIMAL(38,10))) AS points FROM t_point
         WHERE c_office IS NOT NULL GROUP BY c_office
        UNION ALL
        SELECT c_office, SUM(CAST(upoint AS DECIMAL(38,10)) - CAST(spoint AS DECIMAL(38,10))
                             - CAST(vpoint AS DECIMAL(38,10))) FROM t_sale
         WHERE c_office IS NOT NULL GROUP BY c_office
      ) AS moves GROUP BY c_office;
    -- The table's mark: the row of store -2147483648 (a code no store has)
    -- holds the second the server made the table. The programs count on
    -- the accounts only while the mark is the table's own, so a table made
    -- again (restored from a backup, or rebuilt by an ALTER or OPTIMIZE) is
    -- not counted on before the file runs again.
    SET made = (SELECT UNIX_TIMESTAMP(CREATE_TIME) FROM information_schema.TABLES
                 WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'office_point_account');
    IF made IS NOT NULL THEN
      INSERT INTO office_point_account (c_office, points) VALUES (-2147483648, made)
        ON DUPLICATE KEY UPDATE points = made;
    END IF;

    -- The triggers write the accounts with this account's rights: tried
    -- here, before any of them is in place, so a missing one stops the load
    -- with the tills' writes untouched.
    UPDATE office_point_account SET points = points + 0 WHERE c_office IS NULL;
    UPDATE office_point_account_state SET complete = 0 WHERE complete IS NULL;

    DROP TRIGGER IF EXISTS t_sale_point_account_insert;
    DROP TRIGGER IF EXISTS t_sale_point_account_update;
    DROP TRIGGER IF EXISTS t_sale_point_account_delete;
    DROP TRIGGER IF EXISTS t_point_point_account_insert;
    DROP TRIGGER IF EXISTS t_point_point_account_update;
    DROP TRIGGER IF EXISTS t_point_point_account_delete;
    DROP TRIGGER IF EXISTS office_point_account_state_guard_insert;
    DROP TRIGGER IF EXISTS office_point_account_state_guard_update;
    SET @pointaccount_run = run;
  END IF;
END//

-- With the accounts' tables dropped (the programs then sum the rows) the
-- triggers let every sale and purchase be written all the same (1146: no
-- such table), and take the completion row away when only the account
-- table went, as far as their rights still allow (1142: refused): a table
-- put back later (restored from a backup) is not counted on. The file,
-- run again, refills the totals. Each trigger marks its writes of the
-- accounts with the start of the statement that fired it, which no later
-- statement shares, even after a write cut off by a lock or an error.

CREATE TRIGGER t_sale_point_account_insert AFTER INSERT ON t_sale FOR EACH ROW
BEGIN
  DECLARE d DECIMAL(40,10) DEFAULT IFNULL(CAST(NEW.upoint AS DECIMAL(38,10)) - CAST(NEW.spoint AS DECIMAL(38,10))
                                          - CAST(NEW.vpoint AS DECIMAL(38,10)), 0);
  DECLARE CONTINUE HANDLER FOR 1146
  BEGIN
    DECLARE CONTINUE HANDLER FOR 1142, 1146 BEGIN END;
    DELETE FROM office_point_account_state;
  END;
  IF d <> 0 AND NEW.c_office IS NOT NULL THEN
    SET @pointaccount_move = NOW(6);
    INSERT INTO office_point_account (c_office, points) VALUES (NEW.c_office, d)
      ON DUPLICATE KEY UPDATE points = points + d;
  END IF;
END//

CREATE TRIGGER t_sale_point_account_update AFTER UPDATE ON t_sale FOR EACH ROW
BEGIN
  DECLARE was DECIMAL(40,10) DEFAULT IFNULL(CAST(OLD.upoint AS DECIMAL(38,10)) - CAST(OLD.spoint AS DECIMAL(38,10))
                                            - CAST(OLD.vpoint AS DECIMAL(38,10)), 0);
  DECLARE now_ DECIMAL(40,10) DEFAULT IFNULL(CAST(NEW.upoint AS DECIMAL(38,10)) - CAST(NEW.spoint AS DECIMAL(38,10))
                                             - CAST(NEW.vpoint AS DECIMAL(38,10)), 0);
  DECLARE first_office, second_office INT;
  DECLARE first_move, second_move DECIMAL(41,10);
  DECLARE CONTINUE HANDLER FOR 1146
  BEGIN
    DECLARE CONTINUE HANDLER FOR 1142, 1146 BEGIN END;
    DELETE FROM office_point_account_state;
  END;
  IF OLD.c_office <=> NEW.c_office THEN
    SET first_office = NEW.c_office, first_move = now_ - was, second_move = 0;
  ELSEIF NEW.c_office IS NULL OR OLD.c_office < NEW.c_office THEN
    SET first_office = OLD.c_office, first_move = -was, second_office = NEW.c_office, second_move = now_;
  ELSE
    SET first_office = NEW.c_office, first_move = now_, second_office = OLD.c_office, second_move = -was;
  END IF;
  SET @pointaccount_move = NOW(6);
  IF first_move <> 0 AND first_office IS NOT NULL THEN
    INSERT INTO office_point_account (c_office, points) VALUES (first_office, first_move)
      ON DUPLICATE KEY UPDATE points = points + first_move;
  END IF;
  IF second_move <> 0 AND second_office IS NOT NULL THEN
    INSERT INTO office_point_account (c_office, points) VALUES (second_office, second_move)
      ON DUPLICATE KEY UPDATE points = points + second_move;
  END IF;
END//

CREATE TRIGGER t_sale_point_account_delete AFTER DELETE ON t_sale FOR EACH ROW
BEGIN
  DECLARE d DECIMAL(40,10) DEFAULT IFNULL(CAST(OLD.spoint AS DECIMAL(38,10)) + CAST(OLD.vpoint AS DECIMAL(38,10))
                                          - CAST(OLD.upoint AS DECIMAL(38,10)), 0);
  DECLARE CONTINUE HANDLER FOR 1146
  BEGIN
    DECLARE CONTINUE HANDLER FOR 1142, 1146 BEGIN END;
    DELETE FROM office_point_account_state;
  END;
  IF d <> 0 AND OLD.c_office IS NOT NULL THEN
    SET @pointaccount_move = NOW(6);
    INSERT INTO office_point_account (c_office, points) VALUES (OLD.c_office, d)
      ON DUPLICATE KEY UPDATE points = points + d;
  END IF;
END//

CREATE TRIGGER t_point_point_account_insert AFTER INSERT ON t_point FOR EACH ROW
BEGIN
  DECLARE d DECIMAL(40,10) DEFAULT IFNULL(CAST(NEW.spoint AS DECIMAL(38,10)), 0);
  DECLARE CONTINUE HANDLER FOR 1146
  BEGIN
    DECLARE CONTINUE HANDLER FOR 1142, 1146 BEGIN END;
    DELETE FROM office_point_account_state;
  END;
  IF d <> 0 AND NEW.c_office IS NOT NULL THEN
    SET @pointaccount_move = NOW(6);
    INSERT INTO office_point_account (c_office, points) VALUES (NEW.c_office, d)
      ON DUPLICATE KEY UPDATE points = points + d;
  END IF;
END//

CREATE TRIGGER t_point_point_account_update AFTER UPDATE ON t_point FOR EACH ROW
BEGIN
  DECLARE was DECIMAL(40,10) DEFAULT IFNULL(CAST(OLD.spoint AS DECIMAL(38,10)), 0);
  DECLARE now_ DECIMAL(40,10) DEFAULT IFNULL(CAST(NEW.spoint AS DECIMAL(38,10)), 0);
  DECLARE first_office, second_office INT;
  DECLARE first_move, second_move DECIMAL(41,10);
  DECLARE CONTINUE HANDLER FOR 1146
  BEGIN
    DECLARE CONTINUE HANDLER FOR 1142, 1146 BEGIN END;
    DELETE FROM office_point_account_state;
  END;
  IF OLD.c_office <=> NEW.c_office THEN
    SET first_office = NEW.c_office, first_move = now_ - was, second_move = 0;
  ELSEIF NEW.c_office IS NULL OR OLD.c_office < NEW.c_office THEN
    SET first_office = OLD.c_office, first_move = -was, second_office = NEW.c_office, second_move = now_;
  ELSE
    SET first_office = NEW.c_office, first_move = now_, second_office = OLD.c_office, second_move = -was;
  END IF;
  SET @pointaccount_move = NOW(6);
  IF first_move <> 0 AND first_office IS NOT NULL THEN
    INSERT INTO office_point_account (c_office, points) VALUES (first_office, first_move)
      ON DUPLICATE KEY UPDATE points = points + first_move;
  END IF;
  IF second_move <> 0 AND second_office IS NOT NULL THEN
    INSERT INTO office_point_account (c_office, points) VALUES (second_office, second_move)
      ON DUPLICATE KEY UPDATE points = points + second_move;
  END IF;
END//

CREATE TRIGGER t_point_point_account_delete AFTER DELETE ON t_point FOR EACH ROW
BEGIN
  DECLARE d DECIMAL(40,10) DEFAULT -IFNULL(CAST(OLD.spoint AS DECIMAL(38,10)), 0);
  DECLARE CONTINUE HANDLER FOR 1146
  BEGIN
    DECLARE CONTINUE HANDLER FOR 1142, 1146 BEGIN END;
    DELETE FROM office_point_account_state;
  END;
  IF d <> 0 AND OLD.c_office IS NOT NULL THEN
    SET @pointaccount_move = NOW(6);
    INSERT INTO office_point_account (c_office, points) VALUES (OLD.c_office, d)
      ON DUPLICATE KEY UPDATE points = points + d;
  END IF;
END//

-- A row put into the account table by anything but the triggers above (a
-- restore of its rows, whatever emptied it before) takes the completion row
-- away; a completion table gone is met quietly (the programs sum the rows),
-- and a refusal fails the write. Only inserts: a second trigger on this
-- table that writes the completion table makes the server refuse, now and
-- then, an insert under LOCK TABLES (error 1442), which is how a dump's
-- restore inserts.
CREATE TRIGGER office_point_account_guard_insert BEFORE INSERT ON office_point_account FOR EACH ROW
BEGIN
  DECLARE CONTINUE HANDLER FOR 1146 BEGIN END;
  IF NOT (@pointaccount_move <=> NOW(6)) THEN
    DELETE FROM office_point_account_state;
  END IF;
END//

-- A completion row written by anything but this file's last step says 0.
CREATE TRIGGER office_point_account_state_guard_insert BEFORE INSERT ON office_point_account_state FOR EACH ROW
BEGIN
  IF NOT (@pointaccount_load <=> 1) THEN
    SET NEW.complete = 0;
  END IF;
END//

CREATE TRIGGER office_point_account_state_guard_update BEFORE UPDATE ON office_point_account_state FOR EACH ROW
BEGIN
  IF NOT (@pointaccount_load <=> 1) THEN
    SET NEW.complete = 0;
  END IF;
END//

-- Complete: the programs count on the kept accounts from here on. Only
-- after this run's steps all went through and each of the nine triggers
-- was made by it, on its table, event and timing; otherwise the rows stay
-- summed, and so they do while the account table's mark is not its own.
-- The completion row says 2 (an earlier version of this file, whose tables
-- let other writes pass, wrote 1).
BEGIN NOT ATOMIC
  DECLARE made BIGINT DEFAULT (SELECT UNIX_TIMESTAMP(CREATE_TIME) FROM information_schema.TABLES
                                WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'office_point_account');
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    SET @pointaccount_load = NULL;
    RESIGNAL;
  END;
  IF @pointaccount_run IS NOT NULL
     AND (SELECT points FROM office_point_account WHERE c_office = -2147483648) = made
     AND (SELECT COUNT(*) FROM information_schema.TRIGGERS t
           WHERE t.TRIGGER_SCHEMA = DATABASE() AND t.CREATED >= @pointaccount_run
             AND (t.TRIGGER_NAME, t.EVENT_OBJECT_TABLE, t.EVENT_MANIPULATION, t.ACTION_TIMING) IN (
                   ('t_sale_point_account_insert', 't_sale', 'INSERT', 'AFTER'),
                   ('t_sale_point_account_update', 't_sale', 'UPDATE', 'AFTER'),
                   ('t_sale_point_account_delete', 't_sale', 'DELETE', 'AFTER'),
                   ('t_point_point_account_insert', 't_point', 'INSERT', 'AFTER'),
                   ('t_point_point_account_update', 't_point', 'UPDATE', 'AFTER'),
                   ('t_point_point_account_delete', 't_point', 'DELETE', 'AFTER'),
                   ('office_point_account_guard_insert', 'office_point_account', 'INSERT', 'BEFORE'),
                   ('office_point_account_state_guard_insert', 'office_point_account_state', 'INSERT', 'BEFORE'),
                   ('office_point_account_state_guard_update', 'office_point_account_state', 'UPDATE', 'BEFORE')))
         = 9 THEN
    SET @pointaccount_load = 1;
    INSERT INTO office_point_account_state (complete) VALUES (2);
    SET @pointaccount_load = NULL;
  ELSE
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT =
      'pointaccount.sql: the load did not complete (see the first error above); the programs go on summing the rows';
  END IF;
END//

DELIMITER ;

UNLOCK TABLES;
SET @pointaccount_run = NULL, @pointaccount_load = NULL, SESSION tx_read_only = 0;
